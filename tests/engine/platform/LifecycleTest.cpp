#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/platform/Input.h"
#include "engine/platform/Lifecycle.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Screen.h"
#include "engine/testing/TestWorld.h"

namespace {

using engine::LifecycleEvent;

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
        engine::testing::TestWorld world;
        auto* recorder = world.Create("Recorder")->AddComponent<LifecycleRecorder>();
        world.Step();
        auto& lifecycle = world.GetWorld().Service<engine::Lifecycle>();
        for (LifecycleEvent e : c.events)
            lifecycle.Handle(world.GetWorld(), e);
        EXPECT_EQ(recorder->calls, c.expected) << c.name;
    }
}

TEST(LifecycleTest, CloseStopsTheLoopAndQuitIsNotRepeatedAtTheEnd) {
    engine::testing::TestWorld world;
    auto* recorder = world.Create("Recorder")->AddComponent<LifecycleRecorder>();
    engine::Platform platform(world.GetWorld(), nullptr);
    auto& lifecycle = world.GetWorld().Service<engine::Lifecycle>();

    struct Closer : engine::Component {
        engine::Lifecycle* lifecycle = nullptr;
        int frames = 0;
        void Update() override {
            if (++frames == 5)
                lifecycle->Handle(GetWorld(), LifecycleEvent::CloseRequested);
        }
    };
    world.Create("Closer")->AddComponent<Closer>()->lifecycle = &lifecycle;
    const long long frames =
        engine::RunPlayerLoop(world.GetWorld(), {.maxFrames = 100, .fixedFrameSeconds = 0.01, .pace = false});
    EXPECT_EQ(frames, 5);
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"quit"});
}

TEST(LifecycleTest, LosingFocusReleasesHeldInput) {
    engine::testing::TestWorld world;
    auto& input = world.GetWorld().Service<engine::Input>();
    input.PointerDown(1, {4, 4});
    input.KeyDown(engine::Key::L);
    world.Step();
    world.GetWorld().Service<engine::Lifecycle>().Handle(world.GetWorld(), LifecycleEvent::FocusLost);
    world.Step();
    world.Step();
    EXPECT_EQ(input.TouchCount(), 0);
    EXPECT_FALSE(input.GetKey(engine::Key::L));
}

TEST(ScreenTest, ResolutionQualityAndFrameRateSettings) {
    engine::testing::TestWorld world;
    auto& screen = world.GetWorld().Service<engine::Screen>();
    screen.SetResolution(540, 1170, true);
    EXPECT_EQ(screen.Width(), 540);
    EXPECT_EQ(screen.Height(), 1170);
    EXPECT_TRUE(screen.FullScreen());
    ASSERT_TRUE(screen.TakeResolutionRequest().has_value());
    EXPECT_FALSE(screen.TakeResolutionRequest().has_value());
    screen.SetResolution(0, -5, false);
    EXPECT_EQ(screen.Width(), 1);
    EXPECT_EQ(screen.Height(), 1);

    screen.SetQualityLevel(99);
    EXPECT_EQ(screen.QualityLevel(), static_cast<int>(engine::Screen::QualityNames().size()) - 1);
    screen.SetQualityLevel(-3);
    EXPECT_EQ(screen.QualityLevel(), 0);

    screen.SetTargetFrameRate(30);
    EXPECT_DOUBLE_EQ(screen.FrameInterval(), 1.0 / 30);
    screen.SetVSyncCount(1);
    EXPECT_DOUBLE_EQ(screen.FrameInterval(), 0.0);  // the display paces the frames
    screen.SetVSyncCount(0);
    screen.SetTargetFrameRate(0);
    EXPECT_EQ(screen.TargetFrameRate(), -1);
    EXPECT_GT(screen.Dpi(), 0.0f);
}

}  // namespace
