#pragma once
// The character's connections to the parts of the game around it that are wired in by the
// level and the app: the level's end, the upgrade purchases, touch input and the joystick, the
// first-run tutorial, the camera switch, the HUD and the progress reporting of the
// game-management client. Each one is a class-level event the owner raises, or a function the
// owner installs; an unset function means the owner is absent and the call is skipped.

#include <functional>
#include <string>

#include <glm/vec2.hpp>

#include "engine/event/Event.h"
#include "game/flow/CameraType.h"
#include "game/flow/InfoType.h"
#include "game/flow/TutorialType.h"

namespace Game::Scripts::Character {

// HUD banners the character asks for.
using ::Game::Scripts::UI::InfoType;
// The virtual-camera roles the character switches between.
using ::Protokit::Game::Scripts::Controllers::CameraType;
// The hand hint played on the first level.
using ::Game::Scripts::Models::TutorialType;

struct CharacterSeams {
    // Raised by the level when it ends (true on success).
    static inline engine::Event<bool> LevelCompleted;
    // Raised by the upgrade purchases once the new level has been stored.
    static inline engine::Event<int> SpeedUpgraded;
    static inline engine::Event<int> MouthUpgraded;
    static inline engine::Event<int> CapacityUpgraded;
    // Raised by the input controller: a pointer went down (screen position) or up.
    static inline engine::Event<glm::vec2> PointerDown;
    static inline engine::Event<> PointerUp;
    // Raised by the next-level area when the character walks into it while it is unlocked.
    static inline engine::Event<> NextLevelEntered;

    // The joystick's direction (x right, y forward, length up to 1).
    static inline std::function<glm::vec2()> JoystickDirection;
    // Plays a hand hint with a caption; `onComplete` runs once the player has done the gesture.
    static inline std::function<void(TutorialType, std::function<void()> onComplete, const std::string& text,
                                     int count)>
        PlayTutorial;
    static inline std::function<void(CameraType)> ChangeCamera;
    // A short notification line on the HUD.
    static inline std::function<void(const std::string& text, bool showAtBottom)> ShowNotification;
    static inline std::function<void(InfoType)> SetInfoPanel;
    // The HUD's level progress bar, 0..1.
    static inline std::function<void(float)> SetProgress;
    // Progress reporting: a new step starts when the belly empties, the running one ends when it fills.
    static inline std::function<void()> StartProgress;
    static inline std::function<void(int)> StopProgress;

    // Drops every handler and installed function (tests start from a clean slate).
    static void Reset();

    // Calls an installed function, or does nothing when it is absent.
    template <typename F, typename... Args>
    static void Call(const F& function, Args&&... args) {
        if (function)
            function(std::forward<Args>(args)...);
    }
};

}  // namespace Game::Scripts::Character
