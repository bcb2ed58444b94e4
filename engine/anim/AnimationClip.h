#pragma once
// Keyframed motion of a humanoid rig: per-bone rotation tracks (relative to the bone's rest
// rotation) and a hips offset track (relative to the hips' rest position), sampled at any time.
// A HumanPose is one sampled frame; poses blend bone by bone.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/anim/HumanBodyBones.h"

namespace engine {

class HumanoidRig;

struct HumanPose {
    HumanPose();
    // Rotation of each bone relative to its rest local rotation.
    std::array<glm::quat, kHumanBoneCount> rotations;
    // Offset of the hips from their rest local position.
    glm::vec3 hipsOffset{0};

    // Bone-wise blend: weight 0 gives `a`, 1 gives `b`.
    static HumanPose Blend(const HumanPose& a, const HumanPose& b, float weight);
    // Writes the pose onto the rig's bones (rest pose composed with the pose's rotations).
    void ApplyTo(const HumanoidRig& rig) const;
};

class AnimationClip {
public:
    struct RotationKey {
        float time;
        glm::quat rotation;
    };
    struct PositionKey {
        float time;
        glm::vec3 position;
    };

    AnimationClip(std::string name, float length, bool loop);

    const std::string& Name() const { return _name; }
    float Length() const { return _length; }
    bool IsLooping() const { return _loop; }

    // Keys must be added in increasing time; Euler angles in degrees (Z, then X, then Y).
    AnimationClip& AddRotationKey(HumanBodyBones bone, float time, const glm::vec3& eulerDegrees);
    AnimationClip& AddHipsKey(float time, const glm::vec3& offset);
    bool HasTrack(HumanBodyBones bone) const;

    // Samples the clip at `time` seconds (wrapped for looping clips, held at the ends otherwise).
    // Bones without a track keep their rest rotation.
    HumanPose Sample(float time) const;

private:
    std::string _name;
    float _length;
    bool _loop;
    std::array<std::vector<RotationKey>, kHumanBoneCount> _rotationTracks;
    std::vector<PositionKey> _hipsTrack;
};

// The clips the built-in humanoid comes with, authored in code.
namespace ProceduralClips {
// A two-second breathing loop: arms hanging, chest rising and falling, head drifting a little.
std::shared_ptr<const AnimationClip> Idle();
// A 0.66-second running cycle: legs and arms swinging in opposition, the body leaning and bobbing.
std::shared_ptr<const AnimationClip> Run();
}  // namespace ProceduralClips

}  // namespace engine
