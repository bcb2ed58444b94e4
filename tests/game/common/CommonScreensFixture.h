/*
 * Swaps the process-wide services for fakes and recorders, builds the navigation and the shared
 * screens on top of them, and undoes this in TearDown. Tests open screens through the managers,
 * let time pass with Settle, and then read the recorded reports and opened URLs. A derived fixture
 * calls this SetUp before its own work and this TearDown after it, since its screens live in the
 * world made here.
 */
#pragma once
// A world with the three screen managers and every shared screen built from its prefab, an
// in-memory settings store, recording SDKs, a fake game-management client and the class-level
// state of the client, analytics and navigation forgotten before and after each test.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analytics/GmClient.h"
#include "analytics/TavAnalyticsController.h"
#include "analytics/TavGMAppsFlyerController.h"
#include "engine/audio/AudioListener.h"
#include "engine/content/Prefab.h"
#include "engine/core/ClassState.h"
#include "engine/json/Json.h"
#include "engine/log/Log.h"
#include "engine/platform/Application.h"
#include "engine/sdk/RecordingSdks.h"
#include "engine/storage/DeviceSettings.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/UiObjects.h"
#include "engine/ui/UiSystem.h"
#include "game/common/CommonScreens.h"
#include "game/common/CommonUiController.h"
#include "gm/core/TavGm.h"
#include "gm/core/TavGmControllerBase.h"
#include "gm/tracking/TavGmIDFAController.h"
#include "navigation/Nav.h"
#include "navigation/OverlayManager.h"
#include "navigation/PanelManager.h"
#include "navigation/PopupManager.h"
#include "runtime/connectivity/InternetConnectionController.h"
#include "runtime/coroutine/CoroutineController.h"
#include "runtime/log/TavLog.h"
#include "tests/analytics/FakeGmClient.h"

namespace common_test {

namespace Views = Game::TavloTemplates::UI::Common::Scripts::Views;
namespace Controllers = Game::TavloTemplates::UI::Common::Scripts::Controllers;

// A copy of one analytics report. The parameters are empty when the report carried none, and the
// number passed along with the event is not kept.
struct SentReport {
    std::string name;
    std::optional<engine::Json> parameters;
};

class CommonScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Also done here and not just in TearDown, because tests without this fixture may have
        // left class-level state behind in the same process.
        ResetClassLevel();
        TavloLog::TavLog::IsDebugModeOn = true;
        engine::Log::SetTerminalEnabled(false);
        // A new store for each test, so settings written by one are not found by the next.
        engine::DeviceSettings::UseStore(std::make_shared<engine::SettingsStore>());
        client = std::make_shared<TavloAnalytics::testing::FakeGmClient>();
        // The fakes go in before the world and its screens are built, so calls made during
        // construction already reach them.
        TavloAnalytics::GmClient::Use(client);
        engine::sdk::AttributionSdk::Use(attribution);
        engine::Application::SetUrlHandler([this](const std::string& url) {
            // The handler writes into this fixture, so TearDown must clear it before the fixture
            // is destroyed.
            openedUrls.push_back(url);
            return true;
        });
        world = std::make_unique<engine::testing::TestWorld>(0.01);
        // A fixed screen size lets tests give pointer positions as plain numbers: x = 540 is the
        // middle of the 1080 width.
        engine::ui::UiSystem::Of(world->GetWorld()).SetScreen(1080, 1920, 160);
        // The event is class-level and outlives the fixture, so the token is kept in order to take
        // this handler off again.
        reportToken = TavloAnalytics::TavAnalyticsController::ReportSent.Add(
            [this](const std::string& name, std::optional<float>,
                   const std::optional<engine::Json>& parameters) {
                reports.push_back({name, parameters});
            });

        canvas = engine::ui::CreateCanvas("Screens");
        auto* root = world->Create("Navigation");
        root->AddComponent<TavloNavigation::Nav>();
        panels = root->AddComponent<TavloNavigation::PanelManager>();
        popups = root->AddComponent<TavloNavigation::PopupManager>();
        overlays = root->AddComponent<TavloNavigation::OverlayManager>();
        // Popups and overlays are registered here, but panels are not: a test adds the panel
        // definitions it needs.
        Views::CommonScreens::InstallCommonScreens(canvas, popups, overlays);
        // Gives the new objects one frame before the test body starts using them.
        world->Step();
    }

    // The order matters. The report handler goes first, while the fixture is whole; then the world
    // is destroyed with the fakes still in place, so calls made by closing screens do not reach a
    // missing service. Class-level state is reset after that, so what the dying world changed is
    // cleared too.
    void TearDown() override {
        TavloAnalytics::TavAnalyticsController::ReportSent.Remove(reportToken);
        world.reset();
        ResetClassLevel();
        TavloAnalytics::GmClient::Use(nullptr);
        engine::sdk::AttributionSdk::Use(nullptr);
        engine::Application::SetUrlHandler(nullptr);
        engine::DeviceSettings::Reset();
        engine::Resources::Clear();
        engine::audio::AudioListener::Reset();
        TavloLog::TavLog::IsDebugModeOn = false;
        engine::Log::SetTerminalEnabled(true);
    }

    static void ResetClassLevel() { engine::ClassState::ResetAll(); }

    // Steps until the overlay layer has no opening or closing under way (animations take 0.3 s).
    void Settle(double seconds = 0.5) { world->AdvanceRealtime(seconds); }

    // Returns matches in the order sent, or an empty list. The pointers lead into the reports
    // vector, so they hold only until the next report is added, which can move its elements.
    std::vector<const SentReport*> ReportsNamed(const std::string& name) const {
        std::vector<const SentReport*> found;
        for (const auto& report : reports)
            if (report.name == name)
                found.push_back(&report);
        return found;
    }

    // Gives null when the view is not a T as well as when there is no view, so a test should check
    // the result before using it.
    template <typename T>
    T* Overlay(const std::string& contentType) {
        return dynamic_cast<T*>(overlays->GetOverlayView(contentType));
    }

    std::unique_ptr<engine::testing::TestWorld> world;
    std::shared_ptr<TavloAnalytics::testing::FakeGmClient> client;
    // Made together with the fixture, which googletest creates anew for each test, so its record
    // starts empty.
    std::shared_ptr<engine::sdk::RecordingAttributionSdk> attribution =
        std::make_shared<engine::sdk::RecordingAttributionSdk>();
    engine::EventToken reportToken;
    std::vector<SentReport> reports;
    std::vector<std::string> openedUrls;
    // This pointer and the three managers below do not own what they point to; they are invalid
    // once the world is reset.
    engine::GameObject* canvas = nullptr;
    TavloNavigation::PanelManager* panels = nullptr;
    TavloNavigation::PopupManager* popups = nullptr;
    TavloNavigation::OverlayManager* overlays = nullptr;
};

}  // namespace common_test
