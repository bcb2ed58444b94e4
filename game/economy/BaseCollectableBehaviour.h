#pragma once
// Base of the level's collectable objects (edibles and coins): an Initialize/Dispose pair that
// subscribes and unsubscribes the object's events, and a hook for colliders entering its trigger.

#include "engine/core/Component.h"

namespace engine {
class Collider;
}

namespace Game::Scripts::Economy {

class BaseCollectableBehaviour : public engine::Component {
public:
    virtual void Initialize() { RegisterEvents(); }
    virtual void Dispose() { UnregisterEvents(); }
    // Runs when another collider enters this object's trigger.
    void OnTriggerEnter(engine::Collider& other) override = 0;
    virtual void RegisterEvents() {}
    virtual void UnregisterEvents() {}
};

}  // namespace Game::Scripts::Economy
