/*
 * Keeps an arrow beside the object it follows and turns it, on the ground plane, towards its
 * target. Without a target, Update neither turns nor moves it. Activating the object starts the
 * pulse through OnEnable.
 */
#include "game/character/NavigationBehaviour.h"

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"

namespace Game::Scripts::Character {

void NavigationBehaviour::SetTarget(engine::Transform* target) {
    _target = target;
    Toggle(true);
}

void NavigationBehaviour::Toggle(bool show) {
    GetGameObject()->SetActive(show);
}

void NavigationBehaviour::OnEnable() {
    PlayAnimation();
}

void NavigationBehaviour::OnDestroy() {
    engine::Tweens::Kill(GetTransform());
}

void NavigationBehaviour::PlayAnimation() {
    engine::Transform* transform = GetTransform();
    // Drops the old loop so that showing the arrow again doesn't stack a second one; the fixed
    // start of 5 then gives the same pulse each time.
    engine::Tweens::Kill(transform);
    transform->SetLocalScale(glm::vec3(5, 5, 5));
    engine::Tweens::Scale(transform, _scaleForAnimation, _durationForAnimation)
        .SetLoops(-1, engine::LoopType::Yoyo)
        .SetEase(_easeForAnimation);
}

void NavigationBehaviour::Update() {
    engine::Transform* target = _target.Get();
    if (!target)
        return;
    engine::Transform* transform = GetTransform();
    const glm::vec3 position = transform->Position();
    const glm::vec3 direction(target->Position().x - position.x, 0.0f, target->Position().z - position.z);
    // Right above or below the target there is no flat direction to face, so the last heading
    // stays.
    if (glm::dot(direction, direction) > 1e-8f)
        transform->SetForward(direction);
    if (engine::Transform* follow = _followTarget.Get())
        transform->SetPosition(follow->Position() + _followOffset);
}

}  // namespace Game::Scripts::Character
