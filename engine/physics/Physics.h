/*
 * Declares static functions only, so there is no object to create and no state to keep in step
 * with the world. The default arguments are set here, and a call that names none of them casts
 * practically without a distance limit, against the default ray cast layers.
 */
#pragma once
// Class-level front door to the current world's physics: ray casts, gravity and the layer
// collision matrix.

#include <vector>

#include "engine/physics/PhysicsWorld.h"

namespace engine {

class Physics {
public:
    static PhysicsWorld& Current();

    // The distance comes before the mask. A mask given as the third argument converts silently to
    // a distance: 1u << 3 would mean a ray of length 8 with the default mask.
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance = 1e30f,
                        LayerMask mask = LayerMask::DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                        float maxDistance = 1e30f, LayerMask mask = LayerMask::DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> RaycastAll(
        const glm::vec3& origin, const glm::vec3& direction, float maxDistance = 1e30f,
        LayerMask mask = LayerMask::DefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    static glm::vec3 Gravity();
    static void SetGravity(const glm::vec3& gravity);
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    static void SyncTransforms();
};

}  // namespace engine
