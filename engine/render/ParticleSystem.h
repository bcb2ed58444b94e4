#pragma once
// A particle emitter: particles are born by bursts and by a steady rate, fly with a start speed
// in the directions of the emitter's shape, fall with gravity, and die after their lifetime. The
// main settings (duration, looping, lifetime, speed, size, start colour, gravity...) are in
// Main(); Play/Stop/Clear act on child systems too unless told otherwise. Simulation runs in
// Update, with or without a renderer.

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/base/Color.h"
#include "engine/core/Component.h"
#include "engine/render/Texture.h"

namespace engine {

// A value picked uniformly between min and max for each particle (equal for a constant).
struct MinMaxFloat {
    float min = 1.0f;
    float max = 1.0f;
    MinMaxFloat() = default;
    MinMaxFloat(float value) : min(value), max(value) {}
    MinMaxFloat(float low, float high) : min(low), max(high) {}
};

struct MinMaxColor {
    Color min = Color::White();
    Color max = Color::White();
    MinMaxColor() = default;
    MinMaxColor(Color value) : min(value), max(value) {}
    MinMaxColor(Color low, Color high) : min(low), max(high) {}
};

struct ParticleBurst {
    float time = 0.0f;  // seconds into the cycle
    int count = 10;
    int cycles = 1;
    float interval = 0.01f;  // between cycles
};

enum class ParticleSimulationSpace { Local, World };
enum class ParticleShape { Sphere, Hemisphere, Cone, Point };
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };

struct ParticleMainModule {
    float duration = 5.0f;
    bool loop = true;
    MinMaxFloat startDelay{0.0f};
    MinMaxFloat startLifetime{5.0f};
    MinMaxFloat startSpeed{5.0f};
    MinMaxFloat startSize{1.0f};
    MinMaxColor startColor;
    float gravityModifier = 0.0f;
    int maxParticles = 1000;
    bool playOnAwake = true;
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    bool useUnscaledTime = false;
    float simulationSpeed = 1.0f;

    float Duration() const { return duration; }
    void SetDuration(float seconds) { duration = seconds > 0.05f ? seconds : 0.05f; }
};

struct ParticleEmissionModule {
    bool enabled = true;
    float rateOverTime = 10.0f;
    std::vector<ParticleBurst> bursts;
};

struct ParticleShapeModule {
    bool enabled = true;
    ParticleShape shape = ParticleShape::Cone;
    float radius = 1.0f;
    float angle = 25.0f;  // cone half-angle, degrees
};

// Colour multiplier and size multiplier from birth (start) to death (end).
struct ParticleOverLifetime {
    bool colorEnabled = false;
    Color startColor = Color::White();
    Color endColor = Color::White().WithAlpha(0.0f);
    bool sizeEnabled = false;
    float startSize = 1.0f;
    float endSize = 0.0f;
};

struct Particle {
    glm::vec3 position{0};  // in the simulation space
    glm::vec3 velocity{0};
    Color startColor;
    float startSize = 1.0f;
    float lifetime = 1.0f;
    float age = 0.0f;

    // Colour and size at the particle's current age.
    Color CurrentColor(const ParticleOverLifetime& over) const;
    float CurrentSize(const ParticleOverLifetime& over) const;
};

class ParticleSystem : public Component {
public:
    ParticleMainModule& Main() { return _main; }
    const ParticleMainModule& Main() const { return _main; }
    ParticleEmissionModule& Emission() { return _emission; }
    ParticleShapeModule& Shape() { return _shape; }
    ParticleOverLifetime& OverLifetime() { return _over; }
    const ParticleOverLifetime& OverLifetime() const { return _over; }

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    // Emits particles at once, whether playing or not.
    void Emit(int count);
    // Advances the simulation by `seconds` (Update does it with the frame's time).
    void Simulate(float seconds);

    bool IsPlaying() const { return _state == State::Playing; }
    bool IsPaused() const { return _state == State::Paused; }
    bool IsStopped() const { return _state == State::Stopped; }
    bool IsEmitting() const { return _state == State::Playing && !_finished; }
    // Emitting or with live particles (children included when asked).
    bool IsAlive(bool withChildren = true) const;
    int ParticleCount() const { return static_cast<int>(_particles.size()); }
    // Seconds into the current cycle.
    float PlaybackTime() const { return _time; }
    const std::vector<Particle>& Particles() const { return _particles; }
    // A particle's position in world space.
    glm::vec3 WorldPosition(const Particle& particle) const;

    // Drawing: tint times the particle colour, over a soft round spot unless a texture is set.
    Color tint = Color::White();
    std::shared_ptr<Texture2D> texture;
    // Seed of the particle randomness (the same seed repeats the same particles).
    void SetRandomSeed(std::uint32_t seed) { _random.seed(seed); }

    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    enum class State { Stopped, Playing, Paused };
    // Calls `visit` on this system alone, or on it and every system below it.
    template <typename Visit>
    void ForFamily(bool withChildren, Visit&& visit);
    float Pick(const MinMaxFloat& range);
    void Spawn(int count);
    void Step(float dt);

    ParticleMainModule _main;
    ParticleEmissionModule _emission;
    ParticleShapeModule _shape;
    ParticleOverLifetime _over;
    std::vector<Particle> _particles;
    std::vector<int> _burstCyclesDone;
    State _state = State::Stopped;
    float _time = 0.0f;
    float _delay = 0.0f;
    float _rateAccumulator = 0.0f;
    bool _finished = false;
    std::mt19937 _random{0x5eed};
};

}  // namespace engine
