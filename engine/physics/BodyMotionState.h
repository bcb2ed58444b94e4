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

}  // namespace engine
