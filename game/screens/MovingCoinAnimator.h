#pragma once
// The reward's coin flight on the level-end screen: a handful of coin sprites burst out from the
// reward and fly one after another to the coin counter, reporting the first and the last arrival.

#include <functional>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/event/Event.h"
#include "engine/ui/RectTransform.h"

namespace Game::Scripts::UI {

class MovingCoinAnimator : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> _coins;
    engine::Ref<engine::Transform> _targetPosition;
    float duration = 1.0f;
    engine::Ref<engine::ui::RectTransform> _initialTransform;
    glm::vec3 _targetPositionOffset{0.0f};

    engine::Event<> _firstCoinCollected;
    engine::Event<> _lastCoinCollected;

    bool hasTarget() const { return static_cast<bool>(_targetPosition); }
    float GetDuration() const { return duration; }

    void Start() override;

    void Move(std::function<void()> onFirstCoinCollected, std::function<void()> onLastCoinCollected);
    // Moves the target transform to where `target` is.
    void SetTargetPosition(engine::Transform* target);
    void SetInitialTransform(engine::ui::RectTransform* rect) { _initialTransform = rect; }

private:
    void Fly(int index);
    void Arrive(int index);
};

}  // namespace Game::Scripts::UI
