/*
 * Feeds the animator's IK pass from target transforms and a set of weights held in this component.
 * The fades started by ToggleSmooth don't touch the animator: each tween step writes weight fields
 * through SetWeight, and the next OnAnimatorIK reads them. The tween callbacks hold a raw pointer
 * to this component, so the fades are killed when it is disabled or destroyed.
 */
#include "game/character/PolyIk.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/tween/Tweens.h"

namespace Game::Scripts::Character {

using engine::AvatarIKGoal;
using engine::AvatarIKHint;

void PolyIk::Start() {
    animator = GetComponent<engine::Animator>();
    // A missing animator and a non-humanoid one end the same way, with a log line and the
    // component disabled. The animator reference is only filled here, so OnAnimatorIK returns
    // early until Start has run.
    if (!animator || !animator->IsHuman()) {
        engine::Log::Info("The rig needs to be humanoid for this script to work");
        SetEnabled(false);
    }
}

void PolyIk::OnDisable() {
    KillTweens();
}
void PolyIk::OnDestroy() {
    KillTweens();
}

void PolyIk::KillTweens() {
    for (engine::Tween& tween : _ikTweeners) {
        tween.Kill();
        // The slot goes back to an empty tween, so a later Kill on it from ToggleSmooth doesn't
        // reach the old fade.
        tween = engine::Tween();
    }
}

void PolyIk::OnAnimatorIK(int layerIndex) {
    (void)layerIndex;
    engine::Animator* anim = animator.Get();
    if (!anim)
        return;
    struct Limb {
        engine::Transform* target;
        engine::Transform* pole;
        bool on;
        float weight;
        float rotationWeight;
        AvatarIKGoal goal;
        AvatarIKHint hint;
    };
    // The table is rebuilt in every pass, so changed targets, switches and weights take effect in
    // the next one.
    const Limb limbs[] = {
        {leftFootTarget.Get(), leftFootPole.Get(), leftFootIk, leftFootWeight, rotationWeightLeftFoot,
         AvatarIKGoal::LeftFoot, AvatarIKHint::LeftKnee},
        {rightFootTarget.Get(), rightFootPole.Get(), rightFootIk, rightFootWeight, rotationWeightRightFoot,
         AvatarIKGoal::RightFoot, AvatarIKHint::RightKnee},
        {LeftHandTarget.Get(), LeftHandPole.Get(), leftHandIk, leftHandWeight, rotationWeightLeftHand,
         AvatarIKGoal::LeftHand, AvatarIKHint::LeftElbow},
        {rightHandTarget.Get(), rightHandPole.Get(), rightHandIk, rightHandWeight, rotationWeightRightHand,
         AvatarIKGoal::RightHand, AvatarIKHint::RightElbow},
    };
    for (const Limb& limb : limbs) {
        // A skipped limb makes no animator calls at all; its weight isn't written as 0 here. To
        // ease a limb out, fade its weight with the switch still on.
        if (!limb.target || !limb.on)
            continue;
        anim->SetIKPositionWeight(limb.goal, limb.weight);
        anim->SetIKPosition(limb.goal, limb.target->Position());
        anim->SetIKRotation(limb.goal, limb.target->Rotation());
        anim->SetIKRotationWeight(limb.goal, limb.rotationWeight);
        // The pole is optional. Its hint shares the limb's position weight, so the knee or elbow
        // fades together with the foot or hand.
        if (limb.pole) {
            anim->SetIKHintPosition(limb.hint, limb.pole->Position());
            anim->SetIKHintPositionWeight(limb.hint, limb.weight);
        }
    }
    if (engine::Transform* look = lookAtTarget.Get(); look && lookAtIk) {
        anim->SetLookAtWeight(lookAtWeight, 0.0f, lookAtHeadWeight, LookAtEyesWeight, 0.0f);
        anim->SetLookAtPosition(look->Position());
    }
    for (const HumanBoneOffset& offset : rotationOffsets) {
        if (!offset.active)
            continue;
        engine::Transform* bone = anim->GetBoneTransform(offset.bone);
        // An entry whose bone has no transform on this rig is passed over, and the remaining
        // offsets still apply.
        if (!bone)
            continue;
        anim->SetBoneLocalRotation(offset.bone, glm::inverse(bone->LocalRotation()) *
                                                    engine::Transform::FromEuler(offset.rotationOffset));
    }
}

// Going through a fade instead of writing the weights directly also kills a longer fade still
// running on the same goal, which would otherwise keep overwriting the result.
void PolyIk::Toggle(IkTarget ikTarget, bool toggle, bool rotateWeight) {
    ToggleSmooth(ikTarget, toggle, 0.01f, rotateWeight);
}

// Expects a single goal, because the switch compares whole values; ToggleSmooth splits a combined
// mask before its tweens call this.
void PolyIk::SetWeight(IkTarget flag, float value, bool rotateWeight) {
    switch (flag) {
        case IkTarget::LeftHand:
            leftHandWeight = value;
            if (rotateWeight)
                rotationWeightLeftHand = value;
            break;
        case IkTarget::RightHand:
            rightHandWeight = value;
            if (rotateWeight)
                rotationWeightRightHand = value;
            break;
        case IkTarget::LeftFoot:
            leftFootWeight = value;
            rotationWeightLeftFoot = value;
            break;
        case IkTarget::RightFoot:
            rightFootWeight = value;
            rotationWeightRightFoot = value;
            break;
        // All three look-at weights move as one, which lets ToggleSmooth use the head weight alone
        // as the starting point.
        case IkTarget::Head:
            lookAtHeadWeight = value;
            lookAtWeight = value;
            LookAtEyesWeight = value;
            break;
        default:
            break;
    }
}

void PolyIk::ToggleSmooth(IkTarget ikTarget, bool toggle, float duration, bool rotateWeight) {
    const float to = toggle ? 1.0f : 0.0f;
    for (std::size_t goal = 0; goal < std::size(kGoals); ++goal) {
        const IkTarget flag = kGoals[goal];
        if (!HasFlag(ikTarget, flag))
            continue;
        // Two live fades on one goal would both write its weight, so the old one goes first. Goals
        // outside the mask keep their running fades.
        _ikTweeners[goal].Kill();
        float current = 0;
        switch (flag) {
            case IkTarget::LeftHand:
                current = leftHandWeight;
                break;
            case IkTarget::RightHand:
                current = rightHandWeight;
                break;
            case IkTarget::LeftFoot:
                current = leftFootWeight;
                break;
            case IkTarget::RightFoot:
                current = rightFootWeight;
                break;
            default:
                current = lookAtHeadWeight;
                break;
        }
        // Starting at the current weight avoids a jump: a hand caught at 0.3 while fading out goes
        // from 0.3 to 1 over the full duration. Rotation has no start value of its own; it takes
        // the position weight's value at each step, so a hand at position 1 and rotation 0 gets
        // rotation 1 from the first step.
        engine::Tween tween = engine::Tweens::Float(
            current, to, duration, [this, flag, rotateWeight](float v) { SetWeight(flag, v, rotateWeight); });
        tween.SetTarget(this);
        _ikTweeners[goal] = tween;
    }
}

// Works for whichever bone is passed. An existing entry is overwritten and switched back on, so
// repeated calls don't pile up entries; if the public list already holds duplicates, only the
// first is changed.
void PolyIk::OffsetSpine(engine::HumanBodyBones bone, const glm::vec3& euler) {
    for (HumanBoneOffset& offset : rotationOffsets) {
        if (offset.bone == bone) {
            offset.rotationOffset = euler;
            offset.active = true;
            return;
        }
    }
    rotationOffsets.push_back({bone, euler, true});
}

}  // namespace Game::Scripts::Character
