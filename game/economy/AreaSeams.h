#pragma once
// What the level's areas need of the parts around them that are wired in by the level and the app:
// the character standing in an area, the camera switch, the HUD's upgrade controller and its price
// format. The
// character is reached through the AreaCharacter interface; the others are functions that their
// owner installs on the world's AreaSeams. An unset function means the owner is absent and the
// call is skipped. The seams belong to one world and go with it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/flow/AnimationType.h"
#include "game/flow/CameraType.h"

namespace engine {
class Collider;
}

namespace Game::Scripts::Economy {

class BaseAreaBehaviour;
class ExchangeAreaBehaviour;
class UpgradeAreaBehaviour;
class UpgradeController;

// How the character's body is driven: by the ragdoll (None) or by an animator state.
using ::Game::Scripts::Character::AnimationType;
// The virtual-camera roles the areas switch between.
using ::Protokit::Game::Scripts::Controllers::CameraType;

// The character as the areas see it: its belly (eaten items, oldest first, and their calories),
// its guiding arrow and the reactions the areas ask of it.
class AreaCharacter {
public:
    virtual ~AreaCharacter() = default;

    // The eaten items, oldest first, by kind (the food kind's number).
    virtual std::size_t EatenItemCount() const = 0;
    virtual int EatenItemKind(std::size_t index) const = 0;
    virtual void RemoveOldestEatenItem() = 0;
    // The calories in the belly.
    virtual float Calorie() const = 0;
    virtual void SetCalorie(float calorie) = 0;

    // Hides the guiding arrow (on entering any area).
    virtual void HideGuidingArrow() = 0;
    // The exchange has begun: run, take the area camera, stand on the area's enter point; the
    // character runs `onReadyToStart` once it has entered.
    virtual void EnteredExchangeArea(ExchangeAreaBehaviour& area, std::function<void()> onReadyToStart) = 0;
    virtual void OnExitExchangeArea() = 0;
    virtual void OnUpgradeAreaEnter(UpgradeAreaBehaviour& area) = 0;
    virtual void ChangeAnimation(AnimationType type) = 0;
    // Points the arrow at the next-level area again when it is unlocked.
    virtual void CheckNextLevelLockState() = 0;
    // Points the arrow at the upgrade area, once per level.
    virtual void ShowUpgradeArea() = 0;
    virtual bool NextLevelUnlocked() const = 0;
};

class AreaSeams : public engine::WorldService {
public:
    // The seams of `world`.
    static AreaSeams& Of(engine::World& world) { return world.Service<AreaSeams>(); }
    // The seams of the running world.
    static AreaSeams& Current() { return Of(engine::World::Current()); }

    // The character whose head carries `collider`, or null when the collider is not the head.
    std::function<AreaCharacter*(engine::Collider&)> FindCharacter;
    std::function<void(CameraType)> ChangeCamera;
    // The upgrade controller of the in-level HUD when that is the panel shown, else null.
    std::function<UpgradeController*()> FindUpgradeController;
    // Formats a price for the upgrade buttons; the HUD installs its coin formatter, plain digits
    // otherwise.
    std::function<std::string(std::int64_t)> FormatPrice;

    template <typename F, typename... Args>
    static void Call(const F& function, Args&&... args) {
        if (function)
            function(std::forward<Args>(args)...);
    }
};

}  // namespace Game::Scripts::Economy
