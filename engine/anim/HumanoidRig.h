#pragma once
// The bone map of a humanoid body: which Transform plays which humanoid bone, plus the rest pose
// the animation is authored against. HumanoidRig::Build makes a simple rig object tree in code
// (hips, spine, chest, neck, head with eyes, arms, legs), standing in a T-pose on the origin.

#include <array>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/anim/HumanBodyBones.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class Transform;
class GameObject;

// Bone lengths of the built rig, in units (metres).
struct HumanoidProportions {
    float hipsHeight = 0.95f;
    float spineLength = 0.15f;
    float chestLength = 0.2f;
    float neckLength = 0.1f;
    float headLength = 0.2f;
    float shoulderOffset = 0.18f;  // from the chest's centre to the upper arm, sideways
    float shoulderHeight = 0.18f;  // from the chest's base to the upper arm
    float upperArmLength = 0.28f;
    float lowerArmLength = 0.26f;
    float hipOffset = 0.1f;  // from the hips' centre to the upper leg, sideways
    float upperLegLength = 0.42f;
    float lowerLegLength = 0.42f;
    float eyeOffset = 0.04f;
};

class HumanoidRig : public Component {
public:
    HumanoidRig();

    // Builds the rig tree under `root` (the body) and adds a HumanoidRig to it.
    static HumanoidRig* Build(GameObject* root, const HumanoidProportions& proportions = {});

    // Assigns a bone and records its current local pose as the rest pose.
    void SetBone(HumanBodyBones bone, Transform* transform);
    Transform* GetBone(HumanBodyBones bone) const;
    // A humanoid rig has at least hips, spine, head and the three bones of each limb.
    bool IsHuman() const;

    const glm::quat& RestLocalRotation(HumanBodyBones bone) const { return _restRotation[Index(bone)]; }
    const glm::vec3& RestLocalPosition(HumanBodyBones bone) const { return _restPosition[Index(bone)]; }
    // The bone's own axis that pointed along the rig root's forward in the rest pose: where a head
    // or an eye looks.
    const glm::vec3& FacingAxis(HumanBodyBones bone) const { return _facingAxis[Index(bone)]; }
    // Puts every mapped bone back into its rest pose.
    void ResetToRestPose();

    // The direction a knee or elbow bends towards, in the rig root's local space; used by the
    // limb solver when a limb is straight and no hint is given.
    static glm::vec3 DefaultBendDirection(AvatarIKGoal goal);

private:
    static int Index(HumanBodyBones bone) { return static_cast<int>(bone); }
    std::array<Ref<Transform>, kHumanBoneCount> _bones{};
    std::array<glm::quat, kHumanBoneCount> _restRotation{};
    std::array<glm::vec3, kHumanBoneCount> _restPosition{};
    std::array<glm::vec3, kHumanBoneCount> _facingAxis{};
};

}  // namespace engine
