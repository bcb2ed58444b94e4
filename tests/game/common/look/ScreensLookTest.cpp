// Each shared screen drawn for real in an offscreen window: the card and its backdrop cover the
// screen where they should. With NOMFARE_SCREENSHOT_DIR set, each picture is also written there.

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/content/Prefab.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiBridge.h"
#include "engine/storage/DeviceSettings.h"
#include "engine/testing/SharedWindow.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiObjects.h"
#include "game/common/AdContentTypes.h"
#include "game/common/CommonScreens.h"
#include "game/flow/PlayerData.h"
#include "game/stats/PlayerStats.h"
#include "gm/core/TavGm.h"
#include "gm/tracking/TavGmIDFAController.h"
#include "navigation/CommonContentTypes.h"
#include "navigation/Nav.h"
#include "navigation/OverlayManager.h"
#include "navigation/PopupManager.h"
#include "runtime/coroutine/CoroutineController.h"

namespace {

namespace Views = Game::TavloTemplates::UI::Common::Scripts::Views;

// A quarter of the 1080 x 1920 reference in both directions, so the layout keeps its proportions
// while few pixels have to be drawn.
constexpr int kWidth = 270;
constexpr int kHeight = 480;

// One screen to draw. The content type opens it and also names both the test and the picture file,
// so it must be unique and hold nothing but letters, digits and underscores.
struct Shot {
    std::string contentType;
    // Chooses the manager: popups and overlays are opened through different ones.
    bool popup;
};

class ScreensLookTest : public ::testing::TestWithParam<Shot> {
protected:
    // Clears the process-wide state first and then builds the world, the platform and the
    // renderer, since the last two are constructed from the world and the window.
    void SetUp() override {
        std::string error;
        window = engine::testing::SharedOffscreenWindow(kWidth, kHeight, error);
        // Without a graphics context the test is skipped. TearDown still runs then, which works
        // because resetting an empty unique_ptr does nothing.
        if (!window)
            GTEST_SKIP() << "No OpenGL ES 3 context on the offscreen video driver here: " << error;
        engine::Log::SetTerminalEnabled(false);
        TavloNavigation::Nav::Reset();
        TavloCoroutine::CoroutineController::Reset();
        TavloGM::TavGm::Reset();
        // A fresh store keeps settings saved by other tests from changing what the screens show.
        engine::DeviceSettings::UseStore(std::make_shared<engine::SettingsStore>());
        world = std::make_unique<engine::testing::TestWorld>(1.0 / 60.0);
        // The settings popup shows the player's stored settings.
        Game::Scripts::Models::PlayerData::ResetStats();
        Plugins::OrvStats::PlayerStats::Initialize(Game::Scripts::Models::PlayerData::Stats());
        platform = std::make_unique<engine::Platform>(world->GetWorld(), window);
        renderer = std::make_unique<engine::Renderer>(world->GetWorld(), *window);
        // Frames are read back through CaptureFrame, so there is no need to present them in the
        // window.
        renderer->SetPresent(false);
        engine::UiBridge::Install(world->GetWorld());
    }
    // The renderer and the platform go before the world they were built from. The static state is
    // cleared after that, so the next test in the same process starts clean.
    void TearDown() override {
        renderer.reset();
        platform.reset();
        Plugins::OrvStats::PlayerStats::Reset();
        world.reset();
        TavloNavigation::Nav::Reset();
        TavloCoroutine::CoroutineController::Reset();
        TavloGM::TavGmIDFAController::Reset();
        TavloGM::TavGm::Reset();
        engine::Resources::Clear();
        engine::DeviceSettings::Reset();
        engine::Log::SetTerminalEnabled(true);
    }

    // Borrowed from the shared window helper, so it is not released here.
    engine::Window* window = nullptr;
    std::unique_ptr<engine::testing::TestWorld> world;
    std::unique_ptr<engine::Platform> platform;
    std::unique_ptr<engine::Renderer> renderer;
};

// Straight-line distance between two colours in red, green and blue; alpha is ignored. A
// difference of 0.05 in all three channels gives about 0.087, just over the 0.08 that the card
// check accepts.
float Distance(const engine::Image& image, int x, int y, engine::Color color) {
    const engine::Color p = image.Pixel(x, y);
    const float dr = p.r - color.r, dg = p.g - color.g, db = p.b - color.b;
    return std::sqrt(dr * dr + dg * dg + db * db);
}

TEST_P(ScreensLookTest, CardIsDrawnOverTheDimmedScreen) {
    const Shot& shot = GetParam();
    engine::GameObject* canvas = engine::ui::CreateCanvas("Screens", 10);
    auto* scaler = canvas->GetComponent<engine::ui::Canvas>();
    scaler->SetScaleMode(engine::ui::Canvas::ScaleMode::ScaleWithScreenSize);
    // With a 270 x 480 window this scales the canvas to 0.25, so screens laid out for the
    // reference size fit as they would on a full-size display.
    scaler->SetReferenceResolution({1080, 1920});
    auto* root = world->Create("Navigation");
    root->AddComponent<TavloNavigation::Nav>();
    auto* popups = root->AddComponent<TavloNavigation::PopupManager>();
    auto* overlays = root->AddComponent<TavloNavigation::OverlayManager>();
    // The screens must be installed into both managers before Open can find one by its content
    // type.
    Views::CommonScreens::InstallCommonScreens(canvas, popups, overlays);
    world->Step();
    if (shot.popup)
        ASSERT_NE(popups->Open(shot.contentType), nullptr);
    else
        ASSERT_NE(overlays->Open(shot.contentType), nullptr);
    // Forty frames of 1/60 s are about 0.67 s, which gives the opening animation time to play
    // before the picture is taken.
    world->Step(40);
    const engine::Image image = renderer->CaptureFrame();
    ASSERT_EQ(image.width, kWidth);

    // With the variable unset, getenv returns null and no file is written. The picture is saved
    // before the colour checks, so a failing screen can still be looked at.
    if (const char* dir = std::getenv("NOMFARE_SCREENSHOT_DIR"))
        image.WritePng(std::string(dir) + "/" + shot.contentType + ".png");

    // The card's navy sits in the middle band; a corner shows the dark backdrop, not the card.
    const engine::Color card{0.12f, 0.15f, 0.27f, 1.0f};
    // The band runs from x 55 to 215 and from y 200 to 280 in steps of 4, which makes 41 x 21 =
    // 861 samples.
    int cardPixels = 0, samples = 0;
    for (int y = kHeight / 2 - 40; y <= kHeight / 2 + 40; y += 4) {
        for (int x = kWidth / 2 - 80; x <= kWidth / 2 + 80; x += 4) {
            ++samples;
            if (Distance(image, x, y, card) < 0.08f)
                ++cardPixels;
        }
    }
    // More than 861 / 4 = 215 samples must match. A quarter is enough because text, icons and
    // buttons cover part of the card.
    EXPECT_GT(cardPixels, samples / 4) << shot.contentType;
    EXPECT_GT(Distance(image, 2, 2, card), 0.05f) << shot.contentType;
    const engine::Color corner = image.Pixel(2, 2);
    // The three channels must add up to less than 1.05, an average of 0.35 each, which a bright
    // undimmed corner would exceed.
    EXPECT_LT(corner.r + corner.g + corner.b, 3 * 0.35f)
        << shot.contentType << ": the backdrop dims the corner";
}

// Runs the test for five overlays and three popups, using the content type as the suffix of the
// test name. A new shared screen needs its own entry here to be drawn.
INSTANTIATE_TEST_SUITE_P(
    EveryScreen, ScreensLookTest,
    ::testing::Values(Shot{TavloNavigation::CommonContentTypes::IDFAAuthorizationOverlay, false},
                      Shot{TavloNavigation::CommonContentTypes::UpdateRequiredPopup, true},
                      Shot{TavloNavigation::CommonContentTypes::NoInternetOverlay, false},
                      Shot{TavloNavigation::CommonContentTypes::LoadingOverlay, false},
                      Shot{Game::TavloTemplates::UI::Ad::Scripts::Models::AdContentTypes::AdsNotReadyOverlay,
                           false},
                      Shot{Views::CommonScreens::ConsentOverlayType, false},
                      Shot{Views::CommonScreens::SettingsPopupType, true},
                      Shot{Views::CommonScreens::NoAdsPopupType, true}),
    [](const ::testing::TestParamInfo<Shot>& info) { return info.param.contentType; });

}  // namespace
