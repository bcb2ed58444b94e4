/*
 * Forwards each static call to the physics service of the current world. Nothing is cached here:
 * the service is looked up on every call, so calls follow a change of current world. Settings such
 * as gravity and ignored layer pairs therefore go to the world that is current at the time of the
 * call.
 */
#include "engine/physics/Physics.h"

#include "engine/core/World.h"

namespace engine {

PhysicsWorld& Physics::Current() {
    return World::Current().Service<PhysicsWorld>();
}

// Passes a null hit, for callers that need only the yes or no; the overload below passes the
// address of the caller's hit.
bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, LayerMask mask,
                      QueryTriggerInteraction triggers) {
    return Current().Raycast(origin, direction, nullptr, maxDistance, mask, triggers);
}

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                      LayerMask mask, QueryTriggerInteraction triggers) {
    return Current().Raycast(origin, direction, &hit, maxDistance, mask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                            float maxDistance, LayerMask mask,
                                            QueryTriggerInteraction triggers) {
    return Current().RaycastAll(origin, direction, maxDistance, mask, triggers);
}

glm::vec3 Physics::Gravity() {
    return Current().Gravity();
}
void Physics::SetGravity(const glm::vec3& gravity) {
    Current().SetGravity(gravity);
}
void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    Current().IgnoreLayerCollision(layer1, layer2, ignore);
}
bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    return Current().GetIgnoreLayerCollision(layer1, layer2);
}
void Physics::SyncTransforms() {
    Current().SyncTransforms();
}

}  // namespace engine
