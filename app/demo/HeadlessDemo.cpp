/*
 * Runs two components through a windowless world and turns what they report into an exit code.
 * Ticker goes through the routine waits one after another, while Mover starts several tweens at
 * once and has a routine wait on one of them. Both write into one DemoReport owned by the run
 * function, which steps the world, lets it go and then judges the report. Ticker also halves the
 * game speed for a while, which slows a tween on game time that is running then.
 */
#include "app/demo/HeadlessDemo.h"

#include <string>

#include "engine/base/Color.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Tweens.h"

namespace demo {
namespace {

// What the demo's behaviours report back, checked at the end.
struct DemoReport {
    int ticks = 0;
    bool waitedScaled = false;
    bool waitedRealtime = false;
    bool nestedFinished = false;
    bool fixedStepSeen = false;
    bool moveCompleted = false;
    bool pulseFinished = false;
    bool delayedCallRan = false;
    bool fadeCompleted = false;
    int pulseLoops = 0;
};

// A stand-in for a UI image: anything with a colour can be faded.
struct Cover {
    engine::Color color = engine::Color::Black();
    engine::Color GetColor() const { return color; }
    void SetColor(const engine::Color& c) { color = c; }
};

class Ticker : public engine::Component {
public:
    explicit Ticker(DemoReport& report) : _report(report) {}

    void Start() override { StartCoroutine(Run()); }

private:
    engine::Routine Countdown(int from) {
        // Each number waits after it is logged, so Countdown(3) takes three waits of 0.25 s, about
        // 0.75 s, before the flag is set. A start of 0 or less skips the loop and sets it at once.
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
        // Read right after the resume: the value describes the current moment, so another wait
        // before this line could move the check out of the physics step.
        _report.fixedStepSeen = engine::Time::InFixedTimeStep();
        engine::Log::Infof("resumed after a physics step (fixed time {:.2f} s)", engine::Time::FixedTime());
        // At half speed the 0.5 s real wait covers about 0.25 s of game time. The scale has to go
        // back to 1 afterwards, since Mover's tweens live in the same world.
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

// Moves itself, pulses and fades a cover with tweens; a routine waits for the move to finish.
class Mover : public engine::Component {
public:
    explicit Mover(DemoReport& report) : _report(report) {}

    void Start() override {
        engine::Transform* self = GetTransform();
        _move = engine::Tweens::Move(self, glm::vec3(4, 0, 0), 1.0f)
                    .SetEase(engine::Ease::InOutSine)
                    .OnComplete([this] {
                        _report.moveCompleted = true;
                        engine::Log::Infof("move finished at x = {:.2f}, t = {:.3f} s",
                                           GetTransform()->Position().x, engine::Time::TimeSinceStart());
                    });
        // _move has to be set before this, because AfterMove reads it as soon as its body runs.
        StartCoroutine(AfterMove());

        // A pulse: grow, hold, shrink back, three times.
        engine::Sequence pulse = engine::Tweens::NewSequence();
        // One pass lasts 0.2 + 0.1 + 0.2 = 0.5 s, so three passes need 1.5 s. The callback sits at
        // the end of the pass and counts once per loop; the final check expects exactly 3, so
        // change the two together.
        pulse.Append(engine::Tweens::Scale(self, 1.5f, 0.2f).SetEase(engine::Ease::OutBack))
            .AppendInterval(0.1f)
            .Append(engine::Tweens::Scale(self, 1.0f, 0.2f).SetEase(engine::Ease::InBack))
            .AppendCallback([this] {
                ++_report.pulseLoops;
                engine::Log::Infof("pulse {} done, scale {:.2f}", _report.pulseLoops,
                                   GetTransform()->LocalScale().x);
            })
            .SetLoops(3)
            .OnComplete([this] { _report.pulseFinished = true; });

        // The tween is given the address of _cover, so this component has to live until the fade
        // ends.
        engine::Tweens::Fade(&_cover, 0.0f, 0.5f)
            .From(engine::Color::Black())
            .SetEase(engine::Ease::Linear)
            .SetUnscaledTime()
            .OnComplete([this] {
                _report.fadeCompleted = true;
                engine::Log::Infof("cover faded to alpha {:.2f}", _cover.color.a);
            });

        engine::Tweens::DelayedCall(0.75f, [this] {
            _report.delayedCallRan = true;
            engine::Log::Infof("delayed call after 0.75 s of real time (real t = {:.3f} s)",
                               engine::Time::RealtimeSinceStartup());
        });
    }

private:
    engine::Routine AfterMove() {
        co_yield _move.WaitForCompletion();
        engine::Log::Infof("routine resumed after the move tween, frame {}", engine::Time::FrameCount());
    }

    DemoReport& _report;
    engine::Tween _move;
    Cover _cover;
};

}  // namespace

int RunHeadlessDemo(const HeadlessDemoOptions& options) {
    engine::Log::Infof("headless demo: {} frames of {:.4f} s", options.frames, options.frameSeconds);
    // Declared outside the block so that it outlives the world, whose components hold references
    // to it.
    DemoReport report;
    {
        engine::World world;
        engine::GameObject* actor = world.CreateGameObject("Actor");
        actor->AddComponent<Ticker>(report);
        world.CreateGameObject("Mover")->AddComponent<Mover>(report);

        for (int frame = 0; frame < options.frames && !world.QuitRequested(); ++frame)
            world.Step(options.frameSeconds);

        const engine::Clock& clock = world.GetClock();
        auto& tweens = world.Service<engine::TweenManager>();
        engine::Log::Infof(
            "ran {} frames: game time {:.3f} s, real time {:.3f} s, {} routine(s) and {} tween(s) still "
            "running, "
            "{} pooled tween record(s)",
            clock.frameCount, clock.time, clock.realtime, world.Routines().Count(), tweens.ActiveCount(),
            tweens.PoolSize());
    }

    // The default 180 frames give 3 s. Ticker's waits add up to about 0.5 + 0.75 + 0.5 = 1.75 s
    // plus a physics step, which leaves roughly 1.25 s for ticks. A run that is too short leaves
    // some flags false and returns 1.
    const bool ok = report.waitedScaled && report.nestedFinished && report.fixedStepSeen &&
                    report.waitedRealtime && report.ticks > 0 && report.moveCompleted &&
                    report.pulseFinished && report.pulseLoops == 3 && report.delayedCallRan &&
                    report.fadeCompleted;
    if (!ok) {
        engine::Log::Error("headless demo: not everything happened as planned (run more frames?)");
        return 1;
    }
    engine::Log::Infof("headless demo finished: the routine ticked {} frames after its waits", report.ticks);
    return 0;
}

}  // namespace demo
