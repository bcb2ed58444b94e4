#pragma once
// The physics world's Bullet world: Bullet's discrete dynamics world with the parts of its step that
// visit every object narrowed to the objects that matter. Bullet's step visits every object in
// places where only a few matter, which a level of thousands of resting items pays for on every
// step:
// - it predicts every dynamic body's motion, asleep or not; a sleeping body has no velocity (the
//   step zeroes it, as Sleep does, and whatever gives it one wakes it), so its prediction is its
//   pose, where it already is;
// - it looks through every object for the kinematic bodies, whose poses it saves to derive their
//   push velocities; they are kept in a list of their own here.

#include <vector>

#include <btBulletDynamicsCommon.h>

namespace engine::physics_detail {

class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    void addRigidBody(btRigidBody* body) override;
    void addRigidBody(btRigidBody* body, int group, int mask) override;
    void removeRigidBody(btRigidBody* body) override;

    // The place `body` took in the list of non-static bodies as it joined, or -1 (a static one).
    int PlaceOfLast(const btRigidBody* body) const;
    // Takes `body` out by its place in that list instead of Bullet's search of the whole list (which
    // makes taking a level of thousands down quadratic). As Bullet's own removal does, the last body
    // moves into the freed place: it is returned, so its owner can note its new place. A place that
    // is not the body's falls back to the search.
    btRigidBody* RemoveAt(btRigidBody* body, int place);

protected:
    void saveKinematicState(btScalar timeStep) override;
    void predictUnconstraintMotion(btScalar timeStep) override;

private:
    // A body's kinematic flag is set before it joins and never changed while it is in the world
    // (a body that turns kinematic is built anew).
    void Track(btRigidBody* body);
    std::vector<btRigidBody*> _kinematic;
};

// The physics world's own Bullet world is always one of these.
inline DynamicsWorld& DynamicsOf(btDiscreteDynamicsWorld* world) {
    return static_cast<DynamicsWorld&>(*world);
}

}  // namespace engine::physics_detail
