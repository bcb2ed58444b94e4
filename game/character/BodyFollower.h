#pragma once
// Keeps the animated body hanging under the moving head: each physics step and frame it places
// its object at the head's position plus an offset in the head's heading (x to its right, z ahead)
// and turns it to that heading. While the body stands in its own animation (in the exchange and
// upgrade areas) its feet go on the floor the head rests on instead, so it stands up behind the
// head rather than sinking into the floor at the neck's height.

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace Game::Scripts::Character {

class BodyFollower : public engine::Component {
public:
    engine::Ref<engine::Transform> head;
    glm::vec3 offset{0, -1.2f, 0};
    // Standing: the feet (the object's origin) this far below the head's centre, the height at
    // which the head rests on the floor.
    bool standing = false;
    float standingDrop = 0.8f;

    void Follow();
    void FixedUpdate() override { Follow(); }
    void LateUpdate() override { Follow(); }
};

}  // namespace Game::Scripts::Character
