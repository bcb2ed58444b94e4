// The quality a tuning settles on reaches the real window: the scene controller scales the
// rendering resolution and the platform resizes the (offscreen) window to it.

#include <SDL2/SDL.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/Platform.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/testing/SharedWindow.h"
#include "gm/livetune/TavGmLiveTune.h"
#include "tests/gm/GmTestFixture.h"

namespace TavloGM {
namespace {

// Adds a real SDL window and a Platform to the game fixture. The window is borrowed, while the
// platform is created and destroyed with each test.
class QualityResolutionWindowTest : public gmtest::GmTest {
protected:
    void SetUp() override {
        GmTest::SetUp();
        // One window for the program, never closed (see LeakSuppressions.cpp).
        std::string error;
        engine::Window* shared = engine::testing::SharedOffscreenWindow(540, 960, error);
        if (!shared)
            GTEST_SKIP() << "No window on the offscreen video driver here: " << error;
        window = shared;
        // The window is shared across tests, so an earlier one may have left it at another size;
        // the expected values below start from 540 by 960.
        SDL_SetWindowSize(window->Handle(), 540, 960);
        platform = std::make_unique<engine::Platform>(world->GetWorld(), window);
        world->Step();
    }
    void TearDown() override {
        // The platform was built on the fixture's world, so it goes first. After a skipped SetUp
        // it is null and the reset does nothing.
        platform.reset();
        GmTest::TearDown();
    }

    engine::Window* window = nullptr;
    std::unique_ptr<engine::Platform> platform;
};

TEST_F(QualityResolutionWindowTest, AStoredQualityResizesTheWindowAndRaisesResolutionChanged) {
    // Stored before the controller exists, so the controller finds it while starting up.
    engine::DeviceSettings::SetInt("qualitySetting", 1);
    StartService({}, gmtest::ServiceConfigText(R"({"minClientVersion": 1.0, "liveTuneEnabled": true})"));
    std::vector<std::pair<int, int>> changes;
    // Added before the controller is created, so that a change during start-up is not missed.
    TavGmControllerBase::ResolutionChanged.Add([&](int w, int h) { changes.push_back({w, h}); });
    CreateController(Deployment());
    ASSERT_EQ(engine::Screen::Current().Width(), 540);
    ASSERT_TRUE(Pump([&] { return !changes.empty(); }));
    world->Step(2);
    // Half of 540 by 960, raised exactly once: the extra steps would have exposed a second change.
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{270, 480}}));
    int width = 0, height = 0;
    // Asks SDL itself, so the check covers the real window and not just the engine's record of it.
    SDL_GetWindowSize(window->Handle(), &width, &height);
    EXPECT_EQ(width, 270);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(engine::Screen::Current().Width(), 270);
    EXPECT_EQ(engine::Screen::Current().Height(), 480);
    EXPECT_TRUE(LogHas("Resolution is set. W: 270, H: 480"));
}

}  // namespace
}  // namespace TavloGM
