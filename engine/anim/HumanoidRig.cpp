/*
 * Binds scene transforms to humanoid bone ids and remembers the rest pose they had when bound.
 * Build creates a skeleton of game objects under a root and passes each one through SetBone, which
 * records its local rotation, local position and facing axis. ResetToRestPose later writes the
 * recorded rotations and positions back. Since the pose is captured at binding, a transform must
 * already be parented and posed when it reaches SetBone.
 */
#include "engine/anim/HumanoidRig.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

std::string_view HumanBoneName(HumanBodyBones bone) {
    // Indexed by the enum's value, so the order here must match HumanBodyBones exactly.
    static constexpr std::string_view names[kHumanBoneCount] = {
        "Hips",     "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg",
        "LeftFoot", "RightFoot",    "Spine",         "Chest",        "Neck",
        "Head",     "LeftUpperArm", "RightUpperArm", "LeftLowerArm", "RightLowerArm",
        "LeftHand", "RightHand",    "LeftEye",       "RightEye",
    };
    const int i = static_cast<int>(bone);
    return i >= 0 && i < kHumanBoneCount ? names[i] : std::string_view("None");
}

HumanoidRig::HumanoidRig() {
    _restRotation.fill(glm::quat(1, 0, 0, 0));
    _restPosition.fill(glm::vec3(0));
    _facingAxis.fill(glm::vec3(0, 0, 1));
}

// Passing null unbinds the bone but keeps its old rest values; ids out of range are ignored.
void HumanoidRig::SetBone(HumanBodyBones bone, Transform* transform) {
    const int i = Index(bone);
    if (i < 0 || i >= kHumanBoneCount)
        return;
    _bones[i] = transform;
    if (transform) {
        _restRotation[i] = transform->LocalRotation();
        _restPosition[i] = transform->LocalPosition();
        const glm::vec3 rootForward = GetTransform() ? GetTransform()->Forward() : glm::vec3(0, 0, 1);
        // The root's forward expressed in the bone's own space, so that rotating this axis by the
        // bone's current rotation gives the way it faces. With the root facing +Z, a bone turned
        // 180 degrees about Y stores (0, 0, -1).
        _facingAxis[i] = glm::normalize(glm::inverse(transform->Rotation()) * rootForward);
    }
}

Transform* HumanoidRig::GetBone(HumanBodyBones bone) const {
    const int i = Index(bone);
    return i >= 0 && i < kHumanBoneCount ? _bones[i].Get() : nullptr;
}

// Chest, neck and eyes are not required, so code that uses them must still check for null even
// when this returns true.
bool HumanoidRig::IsHuman() const {
    using B = HumanBodyBones;
    for (B bone : {B::Hips, B::Spine, B::Head, B::LeftUpperArm, B::LeftLowerArm, B::LeftHand,
                   B::RightUpperArm, B::RightLowerArm, B::RightHand, B::LeftUpperLeg, B::LeftLowerLeg,
                   B::LeftFoot, B::RightUpperLeg, B::RightLowerLeg, B::RightFoot})
        if (!GetBone(bone))
            return false;
    return true;
}

// Unbound bones are skipped, and scale is left as it is.
void HumanoidRig::ResetToRestPose() {
    for (int i = 0; i < kHumanBoneCount; ++i) {
        if (Transform* t = _bones[i].Get()) {
            t->SetLocalRotation(_restRotation[i]);
            t->SetLocalPosition(_restPosition[i]);
        }
    }
}

glm::vec3 HumanoidRig::DefaultBendDirection(AvatarIKGoal goal) {
    // Knees bend forwards, elbows backwards.
    return goal == AvatarIKGoal::LeftFoot || goal == AvatarIKGoal::RightFoot ? glm::vec3(0, 0, 1)
                                                                             : glm::vec3(0, 0, -1);
}

HumanoidRig* HumanoidRig::Build(GameObject* root, const HumanoidProportions& p) {
    using B = HumanBodyBones;
    World& world = root->GetWorld();
    // A rig already on the root is reused, and its slots are rebound to the new objects.
    HumanoidRig* rig = root->GetComponent<HumanoidRig>();
    if (!rig)
        rig = root->AddComponent<HumanoidRig>();
    // The position has to be set before SetBone, which would otherwise record the object's initial
    // position as its rest position. Parents are made before their children because each call
    // needs the parent's transform.
    auto make = [&](B bone, Transform* parent, const glm::vec3& localPosition) {
        GameObject* go = world.CreateGameObject(std::string(HumanBoneName(bone)), parent);
        go->GetTransform()->SetLocalPosition(localPosition);
        rig->SetBone(bone, go->GetTransform());
        return go->GetTransform();
    };
    Transform* hips = make(B::Hips, root->GetTransform(), {0, p.hipsHeight, 0});
    Transform* spine = make(B::Spine, hips, {0, 0.05f, 0});
    Transform* chest = make(B::Chest, spine, {0, p.spineLength, 0});
    Transform* neck = make(B::Neck, chest, {0, p.chestLength, 0});
    Transform* head = make(B::Head, neck, {0, p.neckLength, 0});
    make(B::LeftEye, head, {-p.eyeOffset, p.headLength * 0.5f, p.headLength * 0.4f});
    make(B::RightEye, head, {p.eyeOffset, p.headLength * 0.5f, p.headLength * 0.4f});
    // Left is -X in this left-handed world; the arms stretch sideways in the rest pose.
    Transform* lua = make(B::LeftUpperArm, chest, {-p.shoulderOffset, p.shoulderHeight, 0});
    Transform* lla = make(B::LeftLowerArm, lua, {-p.upperArmLength, 0, 0});
    make(B::LeftHand, lla, {-p.lowerArmLength, 0, 0});
    Transform* rua = make(B::RightUpperArm, chest, {p.shoulderOffset, p.shoulderHeight, 0});
    Transform* rla = make(B::RightLowerArm, rua, {p.upperArmLength, 0, 0});
    make(B::RightHand, rla, {p.lowerArmLength, 0, 0});
    // The legs start 0.05 below the hips, so the vertical offsets put the feet at hipsHeight -
    // 0.05 - upperLegLength - lowerLegLength relative to the root.
    Transform* lul = make(B::LeftUpperLeg, hips, {-p.hipOffset, -0.05f, 0});
    Transform* lll = make(B::LeftLowerLeg, lul, {0, -p.upperLegLength, 0});
    make(B::LeftFoot, lll, {0, -p.lowerLegLength, 0});
    Transform* rul = make(B::RightUpperLeg, hips, {p.hipOffset, -0.05f, 0});
    Transform* rll = make(B::RightLowerLeg, rul, {0, -p.upperLegLength, 0});
    make(B::RightFoot, rll, {0, -p.lowerLegLength, 0});
    return rig;
}

}  // namespace engine
