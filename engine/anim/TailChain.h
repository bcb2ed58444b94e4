#pragma once
// A chain of transforms that trails behind its root with a lag, like a tail or a tongue: this
// object and its first-child descendants, each segment springing towards its rest direction
// under its parent and never bending more than AngleLimit degrees away from it. An optional wave
// swings the chain from side to side on its own; the angle limit narrows that swing too.
// Evaluated after the animators each frame.

#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class Transform;

class TailChain : public Component, public PoseModifier {
public:
    // Largest bend of a segment away from its rest direction, degrees in [0, 180].
    float AngleLimit() const { return _angleLimit; }
    void SetAngleLimit(float degrees);
    // How fast a segment catches up with its rest direction (per second; higher is stiffer).
    float Stiffness() const { return _stiffness; }
    void SetStiffness(float perSecond) { _stiffness = perSecond < 0 ? 0 : perSecond; }
    // Side-to-side swing about each segment's local axis `WaveAxis`, degrees and hertz.
    float WaveAmplitude() const { return _waveAmplitude; }
    void SetWaveAmplitude(float degrees) { _waveAmplitude = degrees; }
    float WaveFrequency() const { return _waveFrequency; }
    void SetWaveFrequency(float hertz) { _waveFrequency = hertz; }
    const glm::vec3& WaveAxis() const { return _waveAxis; }
    void SetWaveAxis(const glm::vec3& axis);

    // Re-reads the chain and its rest pose from the current hierarchy and local rotations.
    void Rebuild();
    int SegmentCount() const { return static_cast<int>(_segments.size()); }
    // Bend of a segment away from its rest direction at the last evaluation, degrees.
    float SegmentBend(int index) const;

    int PoseOrder() const override { return AnimationSystem::kTailOrder; }
    void ModifyPose(float deltaSeconds) override;

    void OnEnable() override;
    void OnDisable() override;

private:
    struct Segment {
        Ref<Transform> bone;
        glm::quat restRotation{1, 0, 0, 0};
        glm::vec3 childOffset{0};  // the next bone's local position
        glm::vec3 tip{0};          // simulated world position of the next bone
        float bend = 0;
    };

    float _angleLimit = 60.0f;
    float _stiffness = 12.0f;
    float _waveAmplitude = 0.0f;
    float _waveFrequency = 1.5f;
    glm::vec3 _waveAxis{0, 1, 0};
    std::vector<Segment> _segments;
    bool _built = false;
    bool _simulated = false;  // tips hold a simulated pose
    double _time = 0;
};

}  // namespace engine
