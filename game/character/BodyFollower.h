#pragma once
// Keeps the animated body hanging under the moving head: each physics step and frame it places
// its object at the head's position plus an offset in the head's heading (x to its right, z ahead)
// and turns it to that heading.

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace Game::Scripts::Character {

class BodyFollower : public engine::Component {
public:
    engine::Ref<engine::Transform> head;
    glm::vec3 offset{0, -1.2f, 0};

    void Follow();
    void FixedUpdate() override { Follow(); }
    void LateUpdate() override { Follow(); }
};

}  // namespace Game::Scripts::Character
