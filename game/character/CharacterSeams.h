#pragma once
// The character's connections to the parts of the game around it that are wired in by the
// level and the app: the level's end, the upgrade purchases, touch input and the joystick, the
// first-run tutorial, the camera switch, the HUD and the progress reporting of the
// game-management client. Each one is an event the owner raises, or a function the owner
// installs; an unset function means the owner is absent and the call is skipped. The seams belong
// to one world: made on its first use, dropped with it, so a new world starts with none of an
// earlier one's handlers.

#include <functional>
#include <string>

#include <glm/vec2.hpp>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/event/Event.h"
#include "game/flow/CameraType.h"
#include "game/flow/InfoType.h"
#include "game/flow/TutorialType.h"

namespace Protokit::Game::Scripts::Controllers {
class PlayerController;
}

namespace Game::Scripts::Character {

// HUD banners the character asks for.
using ::Game::Scripts::UI::InfoType;
// The virtual-camera roles the character switches between.
using ::Protokit::Game::Scripts::Controllers::CameraType;
// The hand hint played on the first level.
using ::Game::Scripts::Models::TutorialType;

class CharacterSeams : public engine::WorldService {
public:
    // The seams of `world`.
    static CharacterSeams& Of(engine::World& world) { return world.Service<CharacterSeams>(); }
    // The seams of the running world.
    static CharacterSeams& Current() { return Of(engine::World::Current()); }

    // Raised by the level when it ends (true on success).
    engine::Event<bool> LevelCompleted;
    // Raised by the upgrade purchases once the new level has been stored.
    engine::Event<int> SpeedUpgraded;
    engine::Event<int> MouthUpgraded;
    engine::Event<int> CapacityUpgraded;
    // Raised by the input controller: a pointer went down (screen position) or up.
    engine::Event<glm::vec2> PointerDown;
    engine::Event<> PointerUp;
    // Raised by the next-level area when the character walks into it while it is unlocked.
    engine::Event<> NextLevelEntered;

    // The joystick's direction (x right, y forward, length up to 1).
    std::function<glm::vec2()> JoystickDirection;
    // Plays a hand hint with a caption; `onComplete` runs once the player has done the gesture.
    std::function<void(TutorialType, std::function<void()> onComplete, const std::string& text, int count)>
        PlayTutorial;
    std::function<void(CameraType)> ChangeCamera;
    // A short notification line on the HUD.
    std::function<void(const std::string& text, bool showAtBottom)> ShowNotification;
    std::function<void(InfoType)> SetInfoPanel;
    // The HUD's level progress bar, 0..1.
    std::function<void(float)> SetProgress;
    // Progress reporting: a new step starts when the belly empties, the running one ends when it fills.
    std::function<void()> StartProgress;
    std::function<void(int)> StopProgress;

    // The player character of the level in play, set by the level as it starts.
    engine::Ref<::Protokit::Game::Scripts::Controllers::PlayerController> Player;
    // That player, or the first active one in the world when no level has named one (a scene
    // made without a level): those who listen to the character as a level starts ask here
    // instead of searching a level of thousands of objects.
    ::Protokit::Game::Scripts::Controllers::PlayerController* LevelPlayer() const;

    // Calls an installed function, or does nothing when it is absent.
    template <typename F, typename... Args>
    static void Call(const F& function, Args&&... args) {
        if (function)
            function(std::forward<Args>(args)...);
    }
};

}  // namespace Game::Scripts::Character
