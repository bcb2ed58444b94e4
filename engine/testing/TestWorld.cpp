#include "engine/testing/TestWorld.h"

#include "engine/core/WallClock.h"

namespace engine::testing {

TestWorld::TestWorld(double frameSeconds)
    : _frameSeconds(frameSeconds), _logs(std::make_shared<CaptureSink>()), _world(std::make_unique<World>()) {
    Log::AddSink(_logs);
    // Wall-clock time starts at a fixed date and moves with the world's simulated real time.
    WallClock::SetSource([world = _world.get()] {
        // Rounded to whole microseconds so that simulated gaps such as 1.0 s read back exactly.
        return WallClock::TimePoint(std::chrono::seconds(kEpochSeconds)) +
               std::chrono::round<std::chrono::microseconds>(
                   std::chrono::duration<double>(world->GetClock().realtime));
    });
}

TestWorld::~TestWorld() {
    WallClock::SetSource({});
    _world.reset();
    Log::RemoveSink(_logs);
}

void TestWorld::Step(int frames, double frameSeconds) {
    const double dt = frameSeconds < 0 ? _frameSeconds : frameSeconds;
    for (int i = 0; i < frames; ++i)
        _world->Step(dt);
}

void TestWorld::AdvanceRealtime(double seconds) {
    const double target = _world->GetClock().realtime + seconds - 1e-9;
    while (_world->GetClock().realtime < target)
        _world->Step(_frameSeconds);
}

void TestWorld::AdvanceScaled(double seconds) {
    if (_world->GetClock().timeScale <= 0)
        return;
    const double target = _world->GetClock().time + seconds - 1e-9;
    while (_world->GetClock().time < target)
        _world->Step(_frameSeconds);
}

}  // namespace engine::testing
