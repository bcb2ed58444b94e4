#include "game/character/BodyFollower.h"

#include <cmath>

namespace Game::Scripts::Character {

void BodyFollower::Follow() {
    engine::Transform* target = head.Get();
    if (!target)
        return;
    engine::Transform* transform = GetTransform();
    glm::vec3 forward = target->Forward();
    forward.y = 0;
    const float length = std::sqrt(forward.x * forward.x + forward.z * forward.z);
    if (length > 1e-4f)
        transform->SetForward(forward / length);
    transform->SetPosition(target->Position() + offset * target->LocalScale().y);
}

}  // namespace Game::Scripts::Character
