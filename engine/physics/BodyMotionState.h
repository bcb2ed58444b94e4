#pragma once
// Carries a body's pose between the simulation and the engine: Bullet reads the kinematic target
// from it and writes each moved dynamic body's new pose into it.

#include <btBulletDynamicsCommon.h>

namespace engine {

class BodyMotionState : public btMotionState {
public:
    explicit BodyMotionState(const btTransform& pose) : pose(pose) {}
    void getWorldTransform(btTransform& out) const override { out = pose; }
    void setWorldTransform(const btTransform& in) override {
        pose = in;
        moved = true;
    }

    btTransform pose;
    bool moved = false;
};

}  // namespace engine
