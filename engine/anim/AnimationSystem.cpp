/*
 * Runs the registered animators each frame, then the pose modifiers, which work on the pose the
 * animators have just written. Both lists hold plain pointers without duplicates, so an object has
 * to be removed before it is destroyed.
 */
#include "engine/anim/AnimationSystem.h"

#include <algorithm>

#include "engine/anim/Animator.h"

namespace engine {

void AnimationSystem::OnAnimation(World& world) {
    const float dt = world.GetClock().deltaTime;
    // Copies: an IK callback may enable or disable components while we walk.
    _animatorScratch = _animators;
    for (Animator* animator : _animatorScratch)
        if (std::find(_animators.begin(), _animators.end(), animator) != _animators.end())
            animator->Update(dt);
    // Copied only after the animators have run, so a modifier enabled by an IK callback still runs
    // this frame.
    _modifierScratch = _modifiers;
    for (PoseModifier* modifier : _modifierScratch)
        if (std::find(_modifiers.begin(), _modifiers.end(), modifier) != _modifiers.end())
            modifier->ModifyPose(dt);
}

void AnimationSystem::Add(Animator* animator) {
    if (std::find(_animators.begin(), _animators.end(), animator) == _animators.end())
        _animators.push_back(animator);
}

void AnimationSystem::Remove(Animator* animator) {
    std::erase(_animators, animator);
}

void AnimationSystem::Add(PoseModifier* modifier) {
    if (std::find(_modifiers.begin(), _modifiers.end(), modifier) != _modifiers.end())
        return;
    // Inserting after equal orders keeps modifiers of the same order in the sequence they were
    // added.
    auto it =
        std::upper_bound(_modifiers.begin(), _modifiers.end(), modifier,
                         [](PoseModifier* a, PoseModifier* b) { return a->PoseOrder() < b->PoseOrder(); });
    _modifiers.insert(it, modifier);
}

void AnimationSystem::Remove(PoseModifier* modifier) {
    std::erase(_modifiers, modifier);
}

}  // namespace engine
