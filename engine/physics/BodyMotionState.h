#pragma once
// Carries a body's pose between the simulation and the engine: Bullet reads the kinematic target
// from it and writes each moved dynamic body's new pose into it.

#include <vector>

#include <btBulletDynamicsCommon.h>

namespace engine {

class Rigidbody;

class BodyMotionState : public btMotionState {
public:
    BodyMotionState(const btTransform& pose, Rigidbody* owner, std::vector<Rigidbody*>* movedList)
        : pose(pose), owner(owner), movedList(movedList) {}
    void getWorldTransform(btTransform& out) const override { out = pose; }
    // Called by the step for each moved dynamic body only, so the write-back visits just those.
    void setWorldTransform(const btTransform& in) override {
        pose = in;
        if (!moved)
            movedList->push_back(owner);
        moved = true;
    }

    btTransform pose;
    Rigidbody* owner;
    std::vector<Rigidbody*>* movedList;
    bool moved = false;
};

namespace physics_detail {

// A body's Bullet body and its motion state, made together in one slot of the physics world's pool.
struct BodyParts {
    BodyParts(const btTransform& pose, Rigidbody* owner, std::vector<Rigidbody*>* movedList,
              btRigidBody::btRigidBodyConstructionInfo info)
        : state(pose, owner, movedList), body(WithState(info, &state)) {}

    BodyMotionState state;
    btRigidBody body;

private:
    static const btRigidBody::btRigidBodyConstructionInfo& WithState(
        btRigidBody::btRigidBodyConstructionInfo& info, BodyMotionState* state) {
        info.m_motionState = state;
        return info;
    }
};

}  // namespace physics_detail

}  // namespace engine
