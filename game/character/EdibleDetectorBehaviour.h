#pragma once
// The trigger in front of the mouth: opens the mouth for food the character can eat as it comes
// into reach, and closes it when that food moves away or something has been swallowed.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/event/Event.h"

namespace engine {
class Collider;
}

namespace Game::Scripts::Character {

class EdibleBehaviour;
class HeadBehaviour;

class EdibleDetectorBehaviour : public engine::Component {
public:
    engine::Ref<HeadBehaviour> _head;

    bool IsMouthOpened() const { return _isMouthOpened; }
    void CloseMouth(EdibleBehaviour* edible);

    void Start() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    void Subscribe();

    bool _isMouthOpened = false;
    engine::EventToken _itemEatenToken{};
    bool _subscribed = false;
};

}  // namespace Game::Scripts::Character
