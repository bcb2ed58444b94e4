#include "app/demo/HeadlessDemo.h"

#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/routine/Routine.h"

namespace demo {
namespace {

// What the demo's behaviours report back, checked at the end.
struct DemoReport {
    int ticks = 0;
    bool waitedScaled = false;
    bool waitedRealtime = false;
    bool nestedFinished = false;
    bool fixedStepSeen = false;
};

class Ticker : public engine::Component {
public:
    explicit Ticker(DemoReport& report) : _report(report) {}

    void Start() override { StartCoroutine(Run()); }

private:
    engine::Routine Countdown(int from) {
        for (int i = from; i > 0; --i) {
            engine::Log::Infof("countdown {} at frame {}", i, engine::Time::FrameCount());
            co_yield engine::WaitForSeconds{0.25f};
        }
        _report.nestedFinished = true;
    }

    engine::Routine Run() {
        engine::Log::Infof("routine started at frame {}", engine::Time::FrameCount());
        co_yield engine::WaitForSeconds{0.5f};
        _report.waitedScaled = true;
        engine::Log::Infof("waited 0.5 s of game time: t = {:.3f} s, frame {}",
                           engine::Time::TimeSinceStart(), engine::Time::FrameCount());
        co_yield Countdown(3);
        engine::Log::Infof("nested countdown finished at t = {:.3f} s", engine::Time::TimeSinceStart());
        co_yield engine::WaitForFixedUpdate{};
        _report.fixedStepSeen = engine::Time::InFixedTimeStep();
        engine::Log::Infof("resumed after a physics step (fixed time {:.2f} s)", engine::Time::FixedTime());
        engine::Time::SetTimeScale(0.5f);
        co_yield engine::WaitForSecondsRealtime{0.5f};
        _report.waitedRealtime = true;
        engine::Log::Infof("waited 0.5 s of real time at half speed: game t = {:.3f} s, real t = {:.3f} s",
                           engine::Time::TimeSinceStart(), engine::Time::RealtimeSinceStartup());
        engine::Time::SetTimeScale(1.0f);
        while (true) {
            ++_report.ticks;
            co_yield nullptr;
        }
    }

    DemoReport& _report;
};

}  // namespace

int RunHeadlessDemo(const HeadlessDemoOptions& options) {
    engine::Log::Infof("headless demo: {} frames of {:.4f} s", options.frames, options.frameSeconds);
    DemoReport report;
    {
        engine::World world;
        engine::GameObject* actor = world.CreateGameObject("Actor");
        actor->AddComponent<Ticker>(report);

        for (int frame = 0; frame < options.frames && !world.QuitRequested(); ++frame)
            world.Step(options.frameSeconds);

        const engine::Clock& clock = world.GetClock();
        engine::Log::Infof(
            "ran {} frames: game time {:.3f} s, real time {:.3f} s, {} routine(s) still running",
            clock.frameCount, clock.time, clock.realtime, world.Routines().Count());
    }

    const bool ok = report.waitedScaled && report.nestedFinished && report.fixedStepSeen &&
                    report.waitedRealtime && report.ticks > 0;
    if (!ok) {
        engine::Log::Error("headless demo: not everything happened as planned (run more frames?)");
        return 1;
    }
    engine::Log::Infof("headless demo finished: the routine ticked {} frames after its waits", report.ticks);
    return 0;
}

}  // namespace demo
