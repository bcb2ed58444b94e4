/*
 * Feeds window events to the lifecycle service and checks what comes out: callbacks on components,
 * released input, the end of the frame loop and clocks that stand still. The lifecycle tests take
 * the Lifecycle service from a fresh TestWorld and hand events to Handle directly, so no real
 * window takes part. Small components record callbacks or count frames, and world.Step moves time
 * on between events. Order matters, because what an event does depends on the focus, pause and
 * quit state left by the ones before it. The closing test checks how the screen settings clamp and
 * combine.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/platform/Lifecycle.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Screen.h"
#include "engine/routine/Routine.h"
#include "engine/routine/YieldWait.h"
#include "engine/testing/TestWorld.h"
#include "engine/tween/Tweens.h"

namespace {

using engine::LifecycleEvent;

// Keeps the callbacks as words in the order they arrive, so one comparison of vectors checks kind,
// order and number together. A callback sent twice shows up as an extra entry.
class LifecycleRecorder : public engine::Component {
public:
    void OnApplicationPause(bool paused) override { calls.push_back(paused ? "pause" : "resume"); }
    void OnApplicationFocus(bool focused) override { calls.push_back(focused ? "focus" : "blur"); }
    void OnApplicationQuit() override { calls.push_back("quit"); }
    std::vector<std::string> calls;
};

TEST(LifecycleTest, WindowEventsBecomeComponentCallbacksOncePerChange) {
    struct Case {
        const char* name;
        std::vector<LifecycleEvent> events;
        std::vector<std::string> expected;
    };
    // A new world counts as focused and not paused. That is why gaining focus or entering the
    // foreground as the first event expects an empty list, and why Minimized followed by
    // EnteredBackground gives a single "pause".
    const std::vector<Case> cases = {
        {"focus lost and regained",
         {LifecycleEvent::FocusLost, LifecycleEvent::FocusGained},
         {"blur", "focus"}},
        {"already focused", {LifecycleEvent::FocusGained}, {}},
        {"minimise then OS background pauses once",
         {LifecycleEvent::FocusLost, LifecycleEvent::Minimized, LifecycleEvent::EnteredBackground},
         {"blur", "pause"}},
        {"restore resumes",
         {LifecycleEvent::Minimized, LifecycleEvent::Restored, LifecycleEvent::EnteredForeground},
         {"pause", "resume"}},
        {"foreground without a pause does nothing", {LifecycleEvent::EnteredForeground}, {}},
        {"close quits once and nothing follows",
         {LifecycleEvent::CloseRequested, LifecycleEvent::CloseRequested, LifecycleEvent::FocusLost},
         {"quit"}},
    };
    for (const Case& c : cases) {
        // The world is built anew for each case, since focus, pause and quit state would otherwise
        // carry over into the next one.
        engine::testing::TestWorld world;
        auto* recorder = world.Create("Recorder")->AddComponent<LifecycleRecorder>();
        // The expected lists hold nothing for this frame, so starting up must not report focus or
        // resume by itself.
        world.Step();
        auto& lifecycle = world.GetWorld().Service<engine::Lifecycle>();
        for (LifecycleEvent e : c.events)
            lifecycle.Handle(world.GetWorld(), e);
        EXPECT_EQ(recorder->calls, c.expected) << c.name;
    }
}

// The request comes from inside the fifth frame. That frame still counts, no sixth one starts, and
// the end of the loop must not add a second "quit" to the one already sent.
TEST(LifecycleTest, CloseStopsTheLoopAndQuitIsNotRepeatedAtTheEnd) {
    engine::testing::TestWorld world;
    auto* recorder = world.Create("Recorder")->AddComponent<LifecycleRecorder>();
    engine::Platform platform(world.GetWorld(), nullptr);
    auto& lifecycle = world.GetWorld().Service<engine::Lifecycle>();

    struct Closer : engine::Component {
        engine::Lifecycle* lifecycle = nullptr;
        int frames = 0;
        void Update() override {
            // The counter goes up before the comparison, so the request falls in the fifth Update
            // and not the sixth.
            if (++frames == 5)
                lifecycle->Handle(GetWorld(), LifecycleEvent::CloseRequested);
        }
    };
    // The pointer has to be set before the loop runs, because Update uses it without a check.
    world.Create("Closer")->AddComponent<Closer>()->lifecycle = &lifecycle;
    // The limit of 100 frames is a way out: a loop that ignored the request would return 100 and
    // fail the test instead of hanging. Fixed frames of 0.01 seconds without pacing keep the run
    // independent of the real clock.
    const long long frames =
        engine::RunPlayerLoop(world.GetWorld(), {.maxFrames = 100, .fixedFrameSeconds = 0.01, .pace = false});
    EXPECT_EQ(frames, 5);
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"quit"});
}

// No pointer-up or key-up is ever sent here, so the touch and the key can only end through the
// loss of focus.
TEST(LifecycleTest, LosingFocusReleasesHeldInput) {
    engine::testing::TestWorld world;
    auto& input = world.GetWorld().Service<engine::Input>();
    input.PointerDown(1, {4, 4});
    input.KeyDown(engine::Key::L);
    // Lets a frame see both presses first, so that the loss of focus meets input that is really
    // held.
    world.Step();
    world.GetWorld().Service<engine::Lifecycle>().Handle(world.GetWorld(), LifecycleEvent::FocusLost);
    // Two frames are given for the release, as an ended touch may still be listed in the frame
    // that reports its end.
    world.Step();
    world.Step();
    EXPECT_EQ(input.TouchCount(), 0);
    EXPECT_FALSE(input.GetKey(engine::Key::L));
}

// Counts the fixed steps and the frames that reach Update.
class StepCounter : public engine::Component {
public:
    void FixedUpdate() override { ++fixedSteps; }
    void Update() override { ++updates; }
    int fixedSteps = 0;
    int updates = 0;
};

// Each case plays one second, holds for five and plays one more. Game clocks, fixed steps and
// tweens must go from 1 to 2 as if the five seconds had not been, while frames and real-time waits
// carry on.
TEST(LifecycleTest, GameTimeStandsStillWhileUnfocusedOrPausedAndRealTimeGoesOn) {
    struct Case {
        const char* name;
        LifecycleEvent hold;
        LifecycleEvent release;
    };
    const std::vector<Case> cases = {
        {"focus lost", LifecycleEvent::FocusLost, LifecycleEvent::FocusGained},
        {"minimised", LifecycleEvent::Minimized, LifecycleEvent::Restored},
        {"sent to the background", LifecycleEvent::EnteredBackground, LifecycleEvent::EnteredForeground},
    };
    for (const Case& c : cases) {
        // With frames of 0.02 seconds, 50 steps make one second and 250 make five.
        engine::testing::TestWorld world(0.02);
        engine::World& w = world.GetWorld();
        auto* counter = world.Create("Counter")->AddComponent<StepCounter>();
        // Both tweens run linearly from 0 to 10 over 10 seconds, so each value reads as the
        // seconds that tween has lived.
        float scaledTween = 0, unscaledTween = 0;
        engine::Tweens::Float(0, 10, 10, [&](float v) { scaledTween = v; }).SetEase(engine::Ease::Linear);
        engine::Tweens::Float(0, 10, 10, [&](float v) { unscaledTween = v; })
            .SetEase(engine::Ease::Linear)
            .SetUnscaledTime();
        std::vector<std::string> done;
        // The list is passed as a parameter and not captured: a coroutine keeps its parameters in
        // its own frame, while captures would vanish with the temporary lambda at the end of this
        // statement. One second of the 1.5 passes before the hold, so the last half second can
        // only pass after the release.
        counter->StartCoroutine([](std::vector<std::string>& out) -> engine::Routine {
            co_yield engine::WaitForSeconds{1.5f};
            out.push_back("game-time wait");
        }(done));
        // Needs 2 seconds of real time: one passes before the hold and one during it, so this wait
        // ends while the game stands still.
        counter->StartCoroutine([](std::vector<std::string>& out) -> engine::Routine {
            co_yield engine::WaitForSecondsRealtime{2.0f};
            out.push_back("real-time wait");
        }(done));
        world.Step(50);  // one second of play
        const double time = engine::Time::TimeSinceStart();
        const double unscaled = engine::Time::UnscaledTime();
        const int fixedSteps = counter->fixedSteps;
        const float tweenAt = scaledTween;
        const float unscaledAt = unscaledTween;

        w.Service<engine::Lifecycle>().Handle(w, c.hold);
        EXPECT_TRUE(w.GameTimeHeld()) << c.name;
        // Read after the hold begins, so a higher count later proves that frames ran during it.
        const int updates = counter->updates;
        world.Step(250);  // five seconds away
        EXPECT_GT(counter->updates, updates) << c.name << ": frames still run";
        EXPECT_DOUBLE_EQ(engine::Time::TimeSinceStart(), time) << c.name;
        // Unscaled time ignores the time scale but not a hold, so it stops as well. This is what
        // sets it apart from the real-time wait.
        EXPECT_DOUBLE_EQ(engine::Time::UnscaledTime(), unscaled) << c.name;
        EXPECT_EQ(counter->fixedSteps, fixedSteps) << c.name << ": no physics steps";
        EXPECT_FLOAT_EQ(scaledTween, tweenAt) << c.name;
        EXPECT_FLOAT_EQ(unscaledTween, unscaledAt) << c.name;
        EXPECT_EQ(done, std::vector<std::string>{"real-time wait"}) << c.name;

        w.Service<engine::Lifecycle>().Handle(w, c.release);
        EXPECT_FALSE(w.GameTimeHeld()) << c.name;
        world.Step(50);
        // The clock goes on from where it stopped: 50 frames of 0.02 seconds add 1.0, and the five
        // seconds away are not caught up.
        EXPECT_NEAR(engine::Time::TimeSinceStart(), time + 1.0, 1e-3) << c.name;
        EXPECT_EQ(counter->fixedSteps, fixedSteps + 50) << c.name;
        EXPECT_NEAR(scaledTween, tweenAt + 1.0f, 1e-3f) << c.name;
        EXPECT_NEAR(unscaledTween, unscaledAt + 1.0f, 1e-3f) << c.name;
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        EXPECT_EQ(done, (std::vector<std::string>{"real-time wait", "game-time wait"})) << c.name;
    }
}

TEST(LifecycleTest, GameTimeWaitsUntilBothFocusAndForegroundAreBack) {
    engine::testing::TestWorld world(0.02);
    engine::World& w = world.GetWorld();
    auto& lifecycle = w.Service<engine::Lifecycle>();
    lifecycle.Handle(w, LifecycleEvent::FocusLost);
    lifecycle.Handle(w, LifecycleEvent::Minimized);
    lifecycle.Handle(w, LifecycleEvent::Restored);
    world.Step(10);
    EXPECT_TRUE(w.GameTimeHeld());
    EXPECT_DOUBLE_EQ(engine::Time::TimeSinceStart(), 0.0);
    lifecycle.Handle(w, LifecycleEvent::FocusGained);
    world.Step(10);
    EXPECT_FALSE(w.GameTimeHeld());
    EXPECT_NEAR(engine::Time::TimeSinceStart(), 0.2, 1e-6);
}

TEST(ScreenTest, ResolutionQualityAndFrameRateSettings) {
    engine::testing::TestWorld world;
    auto& screen = world.GetWorld().Service<engine::Screen>();
    screen.SetResolution(540, 1170, true);
    EXPECT_EQ(screen.Width(), 540);
    EXPECT_EQ(screen.Height(), 1170);
    EXPECT_TRUE(screen.FullScreen());
    // A request is handed out once: the first take empties it, so the second finds nothing and a
    // size is not applied again and again.
    ASSERT_TRUE(screen.TakeResolutionRequest().has_value());
    EXPECT_FALSE(screen.TakeResolutionRequest().has_value());
    // Width and height are each raised to at least 1, so 0 and -5 both become 1 and a later
    // division by the size stays defined.
    screen.SetResolution(0, -5, false);
    EXPECT_EQ(screen.Width(), 1);
    EXPECT_EQ(screen.Height(), 1);

    // Levels outside the list of names go to its nearest end: 99 to the last index, -3 to 0.
    screen.SetQualityLevel(99);
    EXPECT_EQ(screen.QualityLevel(), static_cast<int>(engine::Screen::QualityNames().size()) - 1);
    screen.SetQualityLevel(-3);
    EXPECT_EQ(screen.QualityLevel(), 0);

    screen.SetTargetFrameRate(30);
    EXPECT_DOUBLE_EQ(screen.FrameInterval(), 1.0 / 30);
    // With a vertical sync count of 1 the target of 30 no longer matters, and the interval of 0
    // means no waiting of our own.
    screen.SetVSyncCount(1);
    EXPECT_DOUBLE_EQ(screen.FrameInterval(), 0.0);  // the display paces the frames
    screen.SetVSyncCount(0);
    // A target of 0 is stored as -1 and not kept as a rate, since it could not be turned into an
    // interval.
    screen.SetTargetFrameRate(0);
    EXPECT_EQ(screen.TargetFrameRate(), -1);
    EXPECT_GT(screen.Dpi(), 0.0f);
}

}  // namespace
