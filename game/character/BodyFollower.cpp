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
    glm::vec3 placed = offset;
    if (length > 1e-4f) {
        forward /= length;
        transform->SetForward(forward);
        // The offset is in the head's heading: x to its right, z ahead of it.
        const glm::vec3 right(forward.z, 0, -forward.x);
        placed = right * offset.x + glm::vec3(0, offset.y, 0) + forward * offset.z;
    }
    if (standing)
        placed.y = -standingDrop;
    transform->SetPosition(target->Position() + placed * target->LocalScale().y);
}

}  // namespace Game::Scripts::Character
