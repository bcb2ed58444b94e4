#pragma once
// The guiding arrow: floats next to the head, turns towards the area the player should visit
// next, and pulses while shown.

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/tween/Ease.h"

namespace Game::Scripts::Character {

class NavigationBehaviour : public engine::Component {
public:
    glm::vec3 _scaleForAnimation{10, 10, 10};
    float _durationForAnimation = 0.5f;
    engine::Ease _easeForAnimation = engine::Ease::InSine;
    engine::Ref<engine::Transform> _followTarget;
    glm::vec3 _followOffset{0, 0, -1};

    void SetTarget(engine::Transform* target);
    engine::Transform* Target() const { return _target.Get(); }
    void Toggle(bool show);
    void PlayAnimation();

    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::Transform> _target;
};

}  // namespace Game::Scripts::Character
