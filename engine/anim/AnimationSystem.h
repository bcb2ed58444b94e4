#pragma once
// Evaluates animation once per frame, in the player loop's animation phase (after LateUpdate):
// every live Animator first (pose and IK), then the pose modifiers that read the animated pose
// (the active ragdoll's mapping, tail chains), lowest order first.

#include <vector>

#include "engine/core/World.h"

namespace engine {

class Animator;

// Something that adjusts the shown pose after the animators have run.
class PoseModifier {
public:
    virtual ~PoseModifier() = default;
    virtual int PoseOrder() const = 0;
    virtual void ModifyPose(float deltaSeconds) = 0;
};

class AnimationSystem : public WorldService, public LoopSystem {
public:
    static constexpr int kRagdollOrder = 100;
    static constexpr int kTailOrder = 200;

    int Order() const override { return 0; }
    void OnAnimation(World& world) override;

    void Add(Animator* animator);
    void Remove(Animator* animator);
    void Add(PoseModifier* modifier);
    void Remove(PoseModifier* modifier);

private:
    std::vector<Animator*> _animators;
    std::vector<PoseModifier*> _modifiers;
    std::vector<Animator*> _animatorScratch;
    std::vector<PoseModifier*> _modifierScratch;
};

}  // namespace engine
