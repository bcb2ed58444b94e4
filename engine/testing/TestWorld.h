#pragma once
// A world driven by a manual clock, for tests: create objects, step frames of a chosen length,
// advance scaled or real time, and read what was logged. Nothing here sleeps.

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"

namespace engine::testing {

class TestWorld {
public:
    explicit TestWorld(double frameSeconds = 1.0 / 60.0);
    ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    World& GetWorld() { return *_world; }
    GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr) {
        return _world->CreateGameObject(std::move(name), parent);
    }

    double FrameSeconds() const { return _frameSeconds; }
    void SetFrameSeconds(double seconds) { _frameSeconds = seconds; }

    // Runs `frames` frames of the given length (the default frame length when omitted).
    void Step(int frames = 1, double frameSeconds = -1);
    // Runs frames until at least `seconds` of real time have passed.
    void AdvanceRealtime(double seconds);
    // Runs frames until at least `seconds` of scaled game time have passed (needs a time scale > 0).
    void AdvanceScaled(double seconds);
    // Runs frames until `predicate` holds or `maxFrames` have run; returns whether it held.
    template <typename Pred>
    bool StepUntil(Pred predicate, int maxFrames = 10000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (predicate())
                return true;
            Step();
        }
        return predicate();
    }

    // engine::WallClock::UtcNow() reads this date plus the simulated real time while the world lives.
    static constexpr long long kEpochSeconds = 1798761600;  // 2027-01-01 00:00:00 UTC

    CaptureSink& Logs() { return *_logs; }
    std::shared_ptr<CaptureSink> LogSink() { return _logs; }

private:
    double _frameSeconds;
    std::shared_ptr<CaptureSink> _logs;
    std::unique_ptr<World> _world;
};

}  // namespace engine::testing
