#pragma once
// Base of the level's trigger areas (exchange, upgrade, next level): notices the character's head
// walking in and out of the area's trigger volume and hands the character to the area's own rule.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/economy/AreaSeams.h"

namespace Game::Scripts::Economy {

class BaseAreaBehaviour : public engine::Component {
public:
    virtual void OnPlayerEntered(AreaCharacter& character) = 0;
    virtual void OnPlayerExited(AreaCharacter& character) = 0;
    virtual void RegisterEvents() {}
    virtual void UnregisterEvents() {}

    // Where the guiding arrow points for this area.
    engine::Transform* NavigationTarget() const { return _navigationTarget.Get(); }
    void SetNavigationTarget(engine::Transform* target) { _navigationTarget = target; }
    // Where the character's head is placed on entry.
    engine::Transform* EnterPoint() const { return _enterPoint.Get(); }
    void SetEnterPoint(engine::Transform* point) { _enterPoint = point; }

    // Set on entry, cleared on exit.
    bool PlayerEntered = false;
    // The level's player, given by SetPlayer.
    AreaCharacter* Player = nullptr;

    void SetPlayer(AreaCharacter* player);
    bool IsInitialized() const { return _initialized; }

    void Awake() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    engine::Ref<engine::Transform> _navigationTarget;
    engine::Ref<engine::Transform> _enterPoint;
    bool _initialized = false;
    bool _registered = false;
};

}  // namespace Game::Scripts::Economy
