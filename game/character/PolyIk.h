#pragma once
// Drives the humanoid rig's IK goals (feet, hands, look-at) from target transforms, with
// per-limb weights that can be faded in and out, and optional fixed rotation offsets on bones.

#include <iterator>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/anim/HumanBodyBones.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "game/character/IkTarget.h"

namespace engine {
class Animator;
}

namespace Game::Scripts::Character {

struct HumanBoneOffset {
    engine::HumanBodyBones bone = engine::HumanBodyBones::Hips;
    glm::vec3 rotationOffset{0};  // Euler degrees
    bool active = false;
};

class PolyIk : public engine::Component {
public:
    std::vector<HumanBoneOffset> rotationOffsets;

    engine::Ref<engine::Transform> leftFootTarget;
    engine::Ref<engine::Transform> rightFootTarget;
    engine::Ref<engine::Transform> LeftHandTarget;
    engine::Ref<engine::Transform> rightHandTarget;
    engine::Ref<engine::Transform> lookAtTarget;
    engine::Ref<engine::Transform> leftFootPole;
    engine::Ref<engine::Transform> rightFootPole;
    engine::Ref<engine::Transform> LeftHandPole;
    engine::Ref<engine::Transform> rightHandPole;

    float rotationWeightLeftFoot = 0;
    float rotationWeightRightFoot = 0;
    float rotationWeightLeftHand = 0;
    float rotationWeightRightHand = 0;
    float lookAtWeight = 0;
    float lookAtHeadWeight = 0;
    float LookAtEyesWeight = 0;
    float rightHandWeight = 0;
    float leftHandWeight = 0;
    float rightFootWeight = 0;
    float leftFootWeight = 0;

    bool leftFootIk = true;
    bool lookAtIk = true;
    bool rightHandIk = true;
    bool leftHandIk = true;
    bool rightFootIk = true;

    // Fades the goals of `ikTarget` to 1 or 0 at once (0.01 s).
    void Toggle(IkTarget ikTarget, bool toggle, bool rotateWeight);
    // Fades each goal of `ikTarget` from its current weight to 1 (toggle) or 0 over `duration`;
    // hands change their rotation weights only when `rotateWeight`, feet always.
    void ToggleSmooth(IkTarget ikTarget, bool toggle, float duration, bool rotateWeight);
    // Sets (or adds) a fixed rotation offset for a bone, applied in every IK pass.
    void OffsetSpine(engine::HumanBodyBones bone, const glm::vec3& euler);

    engine::Animator* GetAnimator() const { return animator.Get(); }

    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnAnimatorIK(int layerIndex) override;

private:
    void SetWeight(IkTarget flag, float value, bool rotateWeight);
    void KillTweens();

    engine::Ref<engine::Animator> animator;
    // The running fade of each goal, in the order of kGoals (a slot each, so fading allocates nothing).
    static constexpr IkTarget kGoals[] = {IkTarget::LeftHand, IkTarget::RightHand, IkTarget::LeftFoot,
                                          IkTarget::RightFoot, IkTarget::Head};
    engine::Tween _ikTweeners[std::size(kGoals)];
};

}  // namespace Game::Scripts::Character
