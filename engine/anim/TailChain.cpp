/*
 * Makes each bone of a chain chase a remembered world position of its child, which is what
 * produces the lag. Rebuild records the rest pose, ModifyPose advances the tips and turns the
 * bones from root to end, and the enable and disable hooks register the chain and restore its rest
 * pose. The first evaluation after a rebuild or enable snaps to the wanted pose, because the
 * stored tips are not usable yet.
 */
#include "engine/anim/TailChain.h"

#include <algorithm>
#include <cmath>

#include <glm/gtx/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

namespace {
constexpr float kEpsilon = 1e-6f;
}

void TailChain::SetAngleLimit(float degrees) {
    _angleLimit = std::clamp(degrees, 0.0f, 180.0f);
}

void TailChain::SetWaveAxis(const glm::vec3& axis) {
    // A near-zero axis cannot be normalised, so the previous one stays.
    if (glm::length(axis) > kEpsilon)
        _waveAxis = glm::normalize(axis);
}

void TailChain::Rebuild() {
    _segments.clear();
    // The last bone has no child to aim at and gets no segment: four transforms in a row make
    // three. The current rotations become the rest pose, so calling this on a bent chain records
    // the bend.
    for (Transform* bone = GetTransform(); bone && bone->ChildCount() > 0; bone = bone->GetChild(0)) {
        Segment segment;
        segment.bone = bone;
        segment.restRotation = bone->LocalRotation();
        segment.childOffset = bone->GetChild(0)->LocalPosition();
        _segments.push_back(segment);
    }
    _built = true;
    _simulated = false;
}

float TailChain::SegmentBend(int index) const {
    return index >= 0 && index < SegmentCount() ? _segments[index].bend : 0.0f;
}

void TailChain::ModifyPose(float deltaSeconds) {
    if (!_built)
        Rebuild();
    const float dt = std::max(deltaSeconds, 0.0f);
    _time += dt;
    // The exponential makes the catch-up independent of frame rate: at stiffness 12 and dt 1/60 it
    // is 1 - exp(-0.2), about 0.18 of the gap.
    const float follow = _simulated ? 1.0f - std::exp(-_stiffness * dt) : 1.0f;
    const float limit = glm::radians(_angleLimit);
    for (std::size_t i = 0; i < _segments.size(); ++i) {
        Segment& s = _segments[i];
        Transform* bone = s.bone.Get();
        if (!bone)
            continue;
        // Back to rest first, so the bend is measured from the rest direction under the parent as
        // already turned this frame.
        bone->SetLocalRotation(s.restRotation);
        const glm::vec3 origin = bone->Position();
        const glm::vec3 restTip = bone->TransformPoint(s.childOffset);
        const float length = glm::length(restTip - origin);
        if (length < kEpsilon)
            continue;
        const glm::vec3 restDir = (restTip - origin) / length;
        // The wave swings later segments a little behind the first, so the chain wags.
        glm::vec3 wantedTip = restTip;
        if (_waveAmplitude != 0.0f) {
            const float phase =
                static_cast<float>(_time) * _waveFrequency * 6.2831853f - static_cast<float>(i) * 0.6f;
            const glm::quat wave = glm::angleAxis(glm::radians(_waveAmplitude) * std::sin(phase), _waveAxis);
            bone->SetLocalRotation(s.restRotation * wave);
            wantedTip = bone->TransformPoint(s.childOffset);
        }
        const glm::vec3 poseDir = glm::normalize(bone->TransformPoint(s.childOffset) - origin);
        glm::vec3 tip = glm::mix(s.tip, wantedTip, follow);
        glm::vec3 dir = tip - origin;
        dir = glm::length(dir) > kEpsilon ? glm::normalize(dir) : restDir;
        const float bend = std::acos(std::clamp(glm::dot(restDir, dir), -1.0f, 1.0f));
        // The limit is applied after the wave and the lag, so it bounds their combined bend.
        if (bend > limit) {
            glm::vec3 axis = glm::cross(restDir, dir);
            axis = glm::length(axis) > kEpsilon ? glm::normalize(axis) : glm::vec3(0, 1, 0);
            dir = glm::angleAxis(limit, axis) * restDir;
        }
        // Put back at the bone's length, since blending two points can shorten or stretch the
        // distance.
        s.tip = origin + dir * length;
        s.bend = glm::degrees(std::acos(std::clamp(glm::dot(restDir, dir), -1.0f, 1.0f)));
        bone->SetRotation(glm::rotation(poseDir, dir) * bone->Rotation());
    }
    _simulated = true;
}

void TailChain::OnEnable() {
    _simulated = false;
    GetWorld().Service<AnimationSystem>().Add(this);
}

void TailChain::OnDisable() {
    // The service may be absent here, so it is looked up and checked rather than assumed.
    if (auto* system = GetWorld().FindService<AnimationSystem>())
        system->Remove(this);
    // Leave the chain straight, as it was built.
    for (Segment& s : _segments)
        if (Transform* bone = s.bone.Get())
            bone->SetLocalRotation(s.restRotation);
}

}  // namespace engine
