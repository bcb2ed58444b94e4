#pragma once
// Ids of the bones of a humanoid rig, the four limb IK goals and their knee/elbow hints. Code
// addresses bones by these ids, never by the names of the objects in a particular rig.

#include <string_view>

namespace engine {

enum class HumanBodyBones {
    Hips = 0,
    LeftUpperLeg,
    RightUpperLeg,
    LeftLowerLeg,
    RightLowerLeg,
    LeftFoot,
    RightFoot,
    Spine,
    Chest,
    Neck,
    Head,
    LeftUpperArm,
    RightUpperArm,
    LeftLowerArm,
    RightLowerArm,
    LeftHand,
    RightHand,
    LeftEye,
    RightEye,
    LastBone,
};

inline constexpr int kHumanBoneCount = static_cast<int>(HumanBodyBones::LastBone);

enum class AvatarIKGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };
enum class AvatarIKHint { LeftKnee = 0, RightKnee = 1, LeftElbow = 2, RightElbow = 3 };

inline constexpr int kIKGoalCount = 4;

// The object name the rig builder gives each bone ("LeftUpperArm" ...).
std::string_view HumanBoneName(HumanBodyBones bone);

}  // namespace engine
