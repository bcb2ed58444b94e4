/*
 * Turns keyframes into humanoid poses and puts those poses on a rig. Keys are appended to a
 * rotation track per bone or to the hips track; sampling brings the time into the clip's range,
 * finds the surrounding pair of keys by binary search and interpolates, so keys must go in by
 * rising time. A pose holds only differences from the rest pose and is composed with it when
 * applied. The built-in clips are generated from sine curves and fixed angles on first use, then
 * shared.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/HumanoidRig.h"
#include "engine/core/Transform.h"

namespace engine {

// Identity means "at rest", so a bone that sampling skips ends up in its rest rotation.
HumanPose::HumanPose() {
    rotations.fill(glm::quat(1, 0, 0, 0));
}

HumanPose HumanPose::Blend(const HumanPose& a, const HumanPose& b, float weight) {
    // Clamping keeps a weight outside [0, 1] from extrapolating past either pose.
    weight = std::clamp(weight, 0.0f, 1.0f);
    HumanPose out;
    for (int i = 0; i < kHumanBoneCount; ++i)
        out.rotations[i] = glm::slerp(a.rotations[i], b.rotations[i], weight);
    out.hipsOffset = a.hipsOffset + (b.hipsOffset - a.hipsOffset) * weight;
    return out;
}

void HumanPose::ApplyTo(const HumanoidRig& rig) const {
    for (int i = 0; i < kHumanBoneCount; ++i) {
        const auto bone = static_cast<HumanBodyBones>(i);
        // Bones the rig lacks are skipped. The rest rotation stands on the left, so the pose turns
        // the bone about its own rest axes; swapped, it would turn about the parent's.
        if (Transform* t = rig.GetBone(bone))
            t->SetLocalRotation(rig.RestLocalRotation(bone) * rotations[i]);
    }
    // Only the hips are moved; the other bones keep their local positions and follow through
    // rotation alone.
    if (Transform* hips = rig.GetBone(HumanBodyBones::Hips))
        hips->SetLocalPosition(rig.RestLocalPosition(HumanBodyBones::Hips) + hipsOffset);
}

// The minimum length keeps the divisor in Sample's fmod above zero, even for a length of zero or
// less.
AnimationClip::AnimationClip(std::string name, float length, bool loop)
    : _name(std::move(name)), _length(std::max(length, 1e-4f)), _loop(loop) {}

AnimationClip& AnimationClip::AddRotationKey(HumanBodyBones bone, float time, const glm::vec3& eulerDegrees) {
    // A bone value outside the track array is ignored, and the clip is still returned so that
    // calls can be chained.
    const int i = static_cast<int>(bone);
    if (i >= 0 && i < kHumanBoneCount)
        _rotationTracks[i].push_back({time, Transform::FromEuler(eulerDegrees)});
    return *this;
}

AnimationClip& AnimationClip::AddHipsKey(float time, const glm::vec3& offset) {
    _hipsTrack.push_back({time, offset});
    return *this;
}

bool AnimationClip::HasTrack(HumanBodyBones bone) const {
    const int i = static_cast<int>(bone);
    return i >= 0 && i < kHumanBoneCount && !_rotationTracks[i].empty();
}

namespace {

// Index of the last key at or before `time`, and the fraction towards the next one.
template <typename Key>
std::pair<std::size_t, float> Locate(const std::vector<Key>& keys, float time) {
    // Needs at least one key, which Sample checks first. The two early returns also leave
    // upper_bound a time strictly inside the track, so both neighbours exist below.
    if (time <= keys.front().time)
        return {0, 0.0f};
    if (time >= keys.back().time)
        return {keys.size() - 1, 0.0f};
    // With keys at 0, 0.5 and 1 and a time of 0.6, this finds index 2; the result is index 1 and
    // fraction (0.6 - 0.5) / 0.5 = 0.2.
    auto it =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
    const std::size_t next = static_cast<std::size_t>(it - keys.begin());
    const Key& a = keys[next - 1];
    const Key& b = keys[next];
    const float span = b.time - a.time;
    return {next - 1, span > 0 ? (time - a.time) / span : 0.0f};
}

}  // namespace

HumanPose AnimationClip::Sample(float time) const {
    if (_loop) {
        // fmod keeps the sign of its input, so negative times need the extra length: in a 2-second
        // clip, -0.5 stays -0.5 and then becomes 1.5. A time of exactly 2 wraps to 0.
        time = std::fmod(time, _length);
        if (time < 0)
            time += _length;
    } else {
        time = std::clamp(time, 0.0f, _length);
    }
    HumanPose pose;
    for (int i = 0; i < kHumanBoneCount; ++i) {
        const auto& keys = _rotationTracks[i];
        if (keys.empty())
            continue;
        auto [index, fraction] = Locate(keys, time);
        // The last key has no successor to blend with, so it is used alone; this also covers a
        // track with a single key.
        pose.rotations[i] = index + 1 < keys.size()
                                ? glm::slerp(keys[index].rotation, keys[index + 1].rotation, fraction)
                                : keys[index].rotation;
    }
    if (!_hipsTrack.empty()) {
        auto [index, fraction] = Locate(_hipsTrack, time);
        pose.hipsOffset = index + 1 < _hipsTrack.size()
                              ? glm::mix(_hipsTrack[index].position, _hipsTrack[index + 1].position, fraction)
                              : _hipsTrack[index].position;
    }
    return pose;
}

namespace ProceduralClips {

namespace {
using B = HumanBodyBones;

// Adds `samples` + 1 evenly spaced keys of f(phase) over the clip, phase in [0, 1]; the last key
// repeats the first so the loop closes.
template <typename F>
void Sampled(AnimationClip& clip, B bone, int samples, F&& f) {
    for (int k = 0; k <= samples; ++k) {
        // The modulo makes the final phase 0 instead of 1: with 8 samples, key 8 sits at the
        // clip's full length but holds the value of key 0.
        const float phase = static_cast<float>(k % samples) / static_cast<float>(samples);
        clip.AddRotationKey(bone, clip.Length() * static_cast<float>(k) / static_cast<float>(samples),
                            f(phase));
    }
}

constexpr float kTau = 6.28318530718f;
}  // namespace

std::shared_ptr<const AnimationClip> Idle() {
    // The static is built on the first call only, and its const clip can be shared by many
    // animators.
    static const std::shared_ptr<const AnimationClip> clip = [] {
        auto c = std::make_shared<AnimationClip>("Idle", 2.0f, true);
        const int n = 8;
        Sampled(*c, B::Spine, n, [](float p) { return glm::vec3(2.0f * std::sin(p * kTau), 0, 0); });
        Sampled(*c, B::Chest, n, [](float p) { return glm::vec3(-3.0f * std::sin(p * kTau), 0, 0); });
        // The yaw uses half a sine period, so the head turns to 4 degrees at mid-clip and back,
        // always to the same side.
        Sampled(*c, B::Head, n, [](float p) {
            return glm::vec3(2.0f * std::sin(p * kTau), 4.0f * std::sin(p * kTau * 0.5f), 0);
        });
        // Arms hang down from the T-pose: about Z, +X-side arms turn down with negative angles.
        Sampled(*c, B::LeftUpperArm, n,
                [](float p) { return glm::vec3(0, 0, 75.0f + 3.0f * std::sin(p * kTau)); });
        // Both terms change sign against the left arm, so the arms move as mirror images: 78 and
        // -78 degrees at a quarter of the clip.
        Sampled(*c, B::RightUpperArm, n,
                [](float p) { return glm::vec3(0, 0, -75.0f - 3.0f * std::sin(p * kTau)); });
        Sampled(*c, B::LeftLowerArm, n, [](float) { return glm::vec3(0, 10.0f, 0); });
        Sampled(*c, B::RightLowerArm, n, [](float) { return glm::vec3(0, -10.0f, 0); });
        for (int k = 0; k <= n; ++k) {
            const float p = static_cast<float>(k % n) / n;
            c->AddHipsKey(c->Length() * k / n, {0, 0.01f * std::sin(p * kTau), 0});
        }
        return c;
    }();
    return clip;
}

std::shared_ptr<const AnimationClip> Run() {
    static const std::shared_ptr<const AnimationClip> clip = [] {
        auto c = std::make_shared<AnimationClip>("Running", 0.66f, true);
        const int n = 12;
        // About X, a negative angle swings a leg forwards and a positive one bends a knee.
        Sampled(*c, B::LeftUpperLeg, n, [](float p) { return glm::vec3(-35.0f * std::sin(p * kTau), 0, 0); });
        // The opposite sign puts this leg half a cycle away from the left one.
        Sampled(*c, B::RightUpperLeg, n, [](float p) { return glm::vec3(35.0f * std::sin(p * kTau), 0, 0); });
        // The knee stays between 10 and 80 degrees, so it never bends the wrong way. It is most
        // bent at phase 0, as the thigh swings forwards through its rest angle.
        Sampled(*c, B::LeftLowerLeg, n,
                [](float p) { return glm::vec3(45.0f + 35.0f * std::cos(p * kTau), 0, 0); });
        Sampled(*c, B::RightLowerLeg, n,
                [](float p) { return glm::vec3(45.0f - 35.0f * std::cos(p * kTau), 0, 0); });
        Sampled(*c, B::LeftFoot, n, [](float p) { return glm::vec3(-10.0f * std::sin(p * kTau), 0, 0); });
        Sampled(*c, B::RightFoot, n, [](float p) { return glm::vec3(10.0f * std::sin(p * kTau), 0, 0); });
        // The 10-degree lean is constant; the twist about Y runs against the chest's.
        Sampled(*c, B::Spine, n, [](float p) { return glm::vec3(10.0f, 6.0f * std::sin(p * kTau), 0); });
        Sampled(*c, B::Chest, n, [](float p) { return glm::vec3(2.0f, -8.0f * std::sin(p * kTau), 0); });
        Sampled(*c, B::Head, n, [](float) { return glm::vec3(-10.0f, 0, 0); });
        // Arms down and swinging against the legs (about X, positive is backwards), elbows bent forwards.
        Sampled(*c, B::LeftUpperArm, n,
                [](float p) { return glm::vec3(40.0f * std::sin(p * kTau), 0, 70.0f); });
        Sampled(*c, B::RightUpperArm, n,
                [](float p) { return glm::vec3(-40.0f * std::sin(p * kTau), 0, -70.0f); });
        Sampled(*c, B::LeftLowerArm, n, [](float) { return glm::vec3(0, 70.0f, 0); });
        Sampled(*c, B::RightLowerArm, n, [](float) { return glm::vec3(0, -70.0f, 0); });
        for (int k = 0; k <= n; ++k) {
            const float p = static_cast<float>(k % n) / n;
            // The doubled phase bobs the hips twice per cycle, once per step: highest at phases 0
            // and 0.5, lowest at 0.25 and 0.75, when the thighs are furthest apart.
            c->AddHipsKey(c->Length() * k / n, {0, 0.04f * std::cos(2.0f * p * kTau), 0});
        }
        return c;
    }();
    return clip;
}

}  // namespace ProceduralClips

}  // namespace engine
