/*
 * Simulates particles on the CPU: it spawns them by rate and by bursts, moves and ages them, and
 * drops them at the end of their lifetime. Update scales the frame time and passes it through
 * Simulate to Step, which does the work and calls Spawn. The state decides what Step does: Playing
 * emits, Stopped only lets living particles run out, and Paused freezes everything. Play, Stop,
 * Pause and Clear can act on one system or on the whole family below its object.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/RenderScene.h"

namespace engine {
namespace {

constexpr float kGravity = 9.81f;

}  // namespace

Color Particle::CurrentColor(const ParticleOverLifetime& over) const {
    if (!over.colorEnabled)
        return startColor;
    // t runs from 0 at birth to 1 at the end of life; a lifetime of zero counts as finished.
    const float t = lifetime > 0 ? age / lifetime : 1.0f;
    return startColor * Color::Lerp(over.startColor, over.endColor, t);
}

float Particle::CurrentSize(const ParticleOverLifetime& over) const {
    if (!over.sizeEnabled)
        return startSize;
    const float t = std::clamp(lifetime > 0 ? age / lifetime : 1.0f, 0.0f, 1.0f);
    // With a start size of 2 and a factor going from 1 to 0, a particle a quarter through its life
    // has size 2 * 0.75 = 1.5.
    return startSize * (over.startSize + (over.endSize - over.startSize) * t);
}

namespace {

// Calls `visit` on every particle system of `object` and of the objects below it, active or not,
// depth first in component order: the family that Play, Stop, Pause and Clear act on. Walked in
// place, so playing a burst allocates no list of its systems.
template <typename Visit>
void VisitFamily(const GameObject& object, Visit& visit) {
    object.GetComponentWhere<ParticleSystem>([&](ParticleSystem& system) {
        visit(system);
        return false;
    });
    for (Transform* child : object.GetTransform()->Children())
        VisitFamily(*child->GetGameObject(), visit);
}

}  // namespace

template <typename Visit>
void ParticleSystem::ForFamily(bool withChildren, Visit&& visit) {
    if (!withChildren) {
        visit(*this);
        return;
    }
    VisitFamily(*GetGameObject(), visit);
}

void ParticleSystem::Play(bool withChildren) {
    ForFamily(withChildren, [](ParticleSystem& system) {
        // Resuming keeps the time, the accumulator and the burst counts; only a start from Stopped
        // resets them. A system that is already playing is left alone, so repeated calls do not
        // restart it.
        if (system._state == State::Paused) {
            system._state = State::Playing;
            return;
        }
        if (system._state == State::Playing)
            return;
        system._state = State::Playing;
        system._time = 0;
        system._rateAccumulator = 0;
        system._finished = false;
        system._burstCyclesDone.assign(system._emission.bursts.size(), 0);
        system._delay = system.Pick(system._main.startDelay);
    });
}

// Without clearing, living particles stay and Step goes on ageing them until they expire.
void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
    ForFamily(withChildren, [behavior](ParticleSystem& system) {
        system._state = State::Stopped;
        if (behavior == ParticleStopBehavior::StopEmittingAndClear)
            system._particles.clear();
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForFamily(withChildren, [](ParticleSystem& system) {
        if (system._state == State::Playing)
            system._state = State::Paused;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForFamily(withChildren, [](ParticleSystem& system) { system._particles.clear(); });
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    auto alive = [](const ParticleSystem& s) { return s.IsEmitting() || !s._particles.empty(); };
    if (alive(*this))
        return true;
    if (!withChildren)
        return false;
    // This system was tested above, so the walk skips it and looks only at the rest of the family.
    bool any = false;
    auto visit = [&](const ParticleSystem& system) { any = any || (&system != this && alive(system)); };
    VisitFamily(*GetGameObject(), visit);
    return any;
}

float ParticleSystem::Pick(const MinMaxFloat& range) {
    // The distribution needs min <= max; an equal or reversed range simply gives min.
    if (range.max <= range.min)
        return range.min;
    return std::uniform_real_distribution<float>(range.min, range.max)(_random);
}

void ParticleSystem::Emit(int count) {
    Spawn(count);
}

// Adds up to count particles and stops at the limit: with 95 alive and a maximum of 100, asking
// for 10 adds 5. A negative or zero count adds none.
void ParticleSystem::Spawn(int count) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const bool world = _main.simulationSpace == ParticleSimulationSpace::World;
    const Transform* transform = GetTransform();
    for (int i = 0; i < count && static_cast<int>(_particles.size()) < _main.maxParticles; ++i) {
        glm::vec3 direction{0, 1, 0};
        glm::vec3 offset{0};
        const ParticleShape shape = _shape.enabled ? _shape.shape : ParticleShape::Point;
        if (shape == ParticleShape::Sphere || shape == ParticleShape::Hemisphere) {
            // A uniform height and a uniform angle give directions spread evenly over the sphere,
            // without crowding at the poles.
            const float z = unit(_random) * 2 - 1;
            const float phi = unit(_random) * glm::two_pi<float>();
            const float r = std::sqrt(std::max(0.0f, 1 - z * z));
            direction = {r * std::cos(phi), z, r * std::sin(phi)};
            if (shape == ParticleShape::Hemisphere)
                direction.y = std::abs(direction.y);
            // The cube root fills the volume evenly, as volume grows with the cube of the radius.
            // Without it particles would bunch up at the centre.
            offset = direction * (_shape.radius * std::cbrt(unit(_random)));
        } else if (shape == ParticleShape::Cone) {
            // Around the object's up axis, spread up to the cone's half-angle, from a base disc.
            const float phi = unit(_random) * glm::two_pi<float>();
            const float spread =
                glm::radians(std::clamp(_shape.angle, 0.0f, 90.0f)) * std::sqrt(unit(_random));
            direction = {std::sin(spread) * std::cos(phi), std::cos(spread),
                         std::sin(spread) * std::sin(phi)};
            // The square root spreads the points evenly over the disc. The angle is the same phi
            // as the direction's, so particles fan outwards from where they start.
            const float baseRadius = _shape.radius * std::sqrt(unit(_random));
            offset = {baseRadius * std::cos(phi), 0, baseRadius * std::sin(phi)};
        }
        Particle p;
        const float speed = Pick(_main.startSpeed);
        p.position = offset;
        p.velocity = direction * speed;
        // World-space particles are converted once at birth and then no longer follow the object.
        // Velocity is only rotated, so the object's scale does not change the speed.
        if (world) {
            p.position = transform->TransformPoint(offset);
            p.velocity = transform->Rotation() * p.velocity;
        }
        // The minimum keeps age / lifetime from dividing by zero.
        p.lifetime = std::max(1e-3f, Pick(_main.startLifetime));
        p.startSize = Pick(_main.startSize);
        p.startColor = Color::Lerp(_main.startColor.min, _main.startColor.max, unit(_random));
        _particles.push_back(p);
    }
}

void ParticleSystem::Simulate(float seconds) {
    if (_state == State::Paused || seconds <= 0)
        return;
    Step(seconds);
}

// Advances the living particles first and emits afterwards, so new particles start at age 0 and
// are not moved in the step that creates them.
void ParticleSystem::Step(float dt) {
    // Gravity pulls along world -Y; in local space that is the object's down direction.
    glm::vec3 gravity{0, -kGravity * _main.gravityModifier, 0};
    if (_main.simulationSpace == ParticleSimulationSpace::Local)
        gravity = glm::inverse(GetTransform()->Rotation()) * gravity;
    for (Particle& p : _particles) {
        p.age += dt;
        // Velocity is updated before position, so the new velocity already counts in this step's
        // movement.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });

    // A finished system that does not loop stays in Playing until its last particle has gone, and
    // then stops by itself.
    if (_state != State::Playing || _finished) {
        if (_state == State::Playing && _finished && _particles.empty())
            _state = State::Stopped;
        return;
    }
    if (_delay > 0) {
        _delay -= dt;
        if (_delay > 0)
            return;
        // Only the time left after the delay counts for emission: a delay of 0.05 with a step of
        // 0.08 leaves 0.03.
        dt = -_delay;
        _delay = 0;
    }
    const float end = _time + dt;
    if (_emission.enabled) {
        // The fraction is carried over between steps. At a rate of 10 and steps of 0.016 each step
        // adds 0.16, so the seventh reaches 1.12, spawns one particle and keeps 0.12.
        _rateAccumulator += _emission.rateOverTime * dt;
        const int due = static_cast<int>(_rateAccumulator);
        _rateAccumulator -= static_cast<float>(due);
        Spawn(due);
        // Bursts added while playing get a counter here, before the loop reads it.
        _burstCyclesDone.resize(_emission.bursts.size(), 0);
        for (std::size_t b = 0; b < _emission.bursts.size(); ++b) {
            const ParticleBurst& burst = _emission.bursts[b];
            // Fires each cycle that is due by the end of this step, several at once if the step is
            // long. Time 0.5, interval 0.2 and 3 cycles fire at 0.5, 0.7 and 0.9. A cycle count
            // below 1 is treated as 1.
            while (_burstCyclesDone[b] < std::max(1, burst.cycles) &&
                   burst.time + static_cast<float>(_burstCyclesDone[b]) * burst.interval <= end) {
                Spawn(burst.count);
                ++_burstCyclesDone[b];
            }
        }
    }
    _time = end;
    if (_time >= _main.duration) {
        if (_main.loop) {
            // The overshoot carries into the next round: with a duration of 5, an end time of 5.1
            // continues at 0.1. The burst counters restart so that the bursts fire again.
            _time = std::fmod(_time, _main.duration);
            std::fill(_burstCyclesDone.begin(), _burstCyclesDone.end(), 0);
        } else {
            _time = _main.duration;
            _finished = true;
            if (_particles.empty())
                _state = State::Stopped;
        }
    }
}

glm::vec3 ParticleSystem::WorldPosition(const Particle& particle) const {
    if (_main.simulationSpace == ParticleSimulationSpace::World)
        return particle.position;
    return GetTransform()->TransformPoint(particle.position);
}

void ParticleSystem::Start() {}

void ParticleSystem::Update() {
    const float dt =
        (_main.useUnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime()) * _main.simulationSpeed;
    Simulate(dt);
}

void ParticleSystem::OnEnable() {
    RenderScene::AddTo(RenderScene::Of(GetWorld()).ParticleSystems(), this);
    // Starts only this system. One that was still playing when it was disabled carries on where it
    // was, because OnDisable leaves the state alone and Play does not restart it.
    if (_main.playOnAwake)
        Play(false);
}

void ParticleSystem::OnDisable() {
    RenderScene::RemoveFrom(RenderScene::Of(GetWorld()).ParticleSystems(), this);
}

}  // namespace engine
