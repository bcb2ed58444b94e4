#pragma once
// A built humanoid with an animator, and clips that hold one arm at a fixed angle, so blended
// poses can be read back as angles.

#include <cmath>
#include <memory>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/core/GameObject.h"
#include "engine/testing/TestWorld.h"

namespace animtest {

// A clip holding the left upper arm turned `degrees` about Z.
inline std::shared_ptr<const engine::AnimationClip> ArmHold(const std::string& name, float degrees,
                                                            float length = 1.0f) {
    auto clip = std::make_shared<engine::AnimationClip>(name, length, true);
    clip->AddRotationKey(engine::HumanBodyBones::LeftUpperArm, 0.0f, {0, 0, degrees});
    clip->AddRotationKey(engine::HumanBodyBones::LeftUpperArm, length, {0, 0, degrees});
    return clip;
}

// Signed angle about Z of the left upper arm's local rotation, in degrees.
inline float ArmAngle(engine::Animator& animator) {
    const glm::quat q = animator.GetBoneTransform(engine::HumanBodyBones::LeftUpperArm)->LocalRotation();
    return glm::degrees(2.0f * std::atan2(q.z, q.w));
}

struct Body {
    explicit Body(engine::testing::TestWorld& world, const std::string& name = "Body") {
        object = world.Create(name);
        rig = engine::HumanoidRig::Build(object);
        animator = object->AddComponent<engine::Animator>();
    }
    engine::GameObject* object;
    engine::HumanoidRig* rig;
    engine::Animator* animator;
    engine::Transform* Bone(engine::HumanBodyBones bone) const { return rig->GetBone(bone); }
};

}  // namespace animtest
