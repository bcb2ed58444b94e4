/*
 * Covers the controller that drives the client: its initialisation gate, the forwarding of pause,
 * focus and quit, the scaling of the screen by quality, and the check for a required newer
 * version. The tests subscribe to static events of TavGmControllerBase, then step or pump the test
 * world and compare what the handlers collected. Creating a controller only prepares the client;
 * its start runs with the first step of the world. The gate is static as well, so its state does
 * not belong to one controller object.
 */
#include <gtest/gtest.h>

#include "engine/platform/Screen.h"
#include "tests/gm/GmTestFixture.h"

namespace TavloGM {
namespace {

using engine::DeviceSettings;
using gmtest::GmTest;

class TavGmControllerTest : public GmTest {};

TEST_F(TavGmControllerTest, TheGateRunsActionsOnceEitherNowOrWhenItOpens) {
    int early = 0;
    int raised = 0;
    TavGmControllerBase::Initialized.Add([&] { ++raised; });
    TavGmControllerBase::DoAfterInitialized([&] { ++early; });
    // Writing false to a gate that is still closed must neither raise the event nor run the queued
    // action.
    TavGmControllerBase::SetIsInitialized(false);
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(early, 0);
    TavGmControllerBase::SetIsInitialized(true);
    EXPECT_EQ(early, 1);
    EXPECT_EQ(raised, 1);
    // The event follows the change from closed to open, so setting true a second time raises
    // nothing.
    TavGmControllerBase::SetIsInitialized(true);
    EXPECT_EQ(raised, 1);
    int late = 0;
    // With the gate open the action runs inside this call. No frame is stepped before the count is
    // checked.
    TavGmControllerBase::DoAfterInitialized([&] { ++late; });
    EXPECT_EQ(late, 1);
    // Closing and reopening shows that an action is dropped once it has run. If the queue were
    // kept, early would reach 2 here.
    TavGmControllerBase::SetIsInitialized(false);
    TavGmControllerBase::SetIsInitialized(true);
    EXPECT_EQ(early, 1);
    EXPECT_EQ(late, 1);
}

TEST_F(TavGmControllerTest, PauseAndFocusAreForwardedOnlyAfterTheFirstFrameWindow) {
    auto* controller = CreateController(Deployment());
    std::vector<bool> pauses;
    std::vector<bool> focuses;
    TavGmControllerBase::PauseStateChanged.Add([&](bool p) { pauses.push_back(p); });
    TavGmControllerBase::FocusStateChanged.Add([&](bool f) { focuses.push_back(f); });
    world->Step();  // Start: the configuration exists from here on
    ASSERT_TRUE(controller->FirstFrame());
    world->GetWorld().SendApplicationPause(true);
    world->GetWorld().SendApplicationFocus(false);
    EXPECT_TRUE(pauses.empty());
    EXPECT_TRUE(focuses.empty());
    // A pause swallowed in the first-frame window does not record the last active date either.
    EXPECT_FALSE(DeviceSettings::HasKey("gmLastActiveAt"));
    EXPECT_TRUE(LogHas("On first frame. Will not fire Pause event."));
    EXPECT_TRUE(LogHas("On first frame. Will not fire Focus event."));

    // The window is measured in real time, and a tenth of a second is enough to end it.
    world->AdvanceRealtime(0.1);
    EXPECT_FALSE(controller->FirstFrame());
    EXPECT_TRUE(LogHas("First frame finished!"));
    // A resume is forwarded but leaves the last active date alone. The pause that follows writes
    // it.
    world->GetWorld().SendApplicationPause(false);
    EXPECT_FALSE(DeviceSettings::HasKey("gmLastActiveAt"));
    world->GetWorld().SendApplicationPause(true);
    EXPECT_EQ(DeviceSettings::GetString("gmLastActiveAt"), "01 January 2027");
    world->GetWorld().SendApplicationFocus(true);
    // The list begins with the resume, so the pause sent during the window was dropped and not
    // replayed later.
    EXPECT_EQ(pauses, (std::vector<bool>{false, true}));
    EXPECT_EQ(focuses, std::vector<bool>{true});

    int quits = 0;
    TavGmControllerBase::ApplicationQuit.Add([&] { ++quits; });
    // The earlier pause already wrote this key. Unless it is deleted, the check after quitting
    // would pass even if quitting stored nothing.
    DeviceSettings::DeleteKey("gmLastActiveAt");
    world->GetWorld().SendApplicationQuit();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(DeviceSettings::HasKey("gmLastActiveAt"));
    // Logs carry the runtime class's own name.
    EXPECT_EQ(controller->Log.ComponentName(), "[TavGmController] ");
}

TEST_F(TavGmControllerTest, QualityScalesTheInitialResolution) {
    auto* controller = CreateController(Deployment());
    // Gives the scaling a known base, independent of the size the controller took at creation.
    controller->SetInitialResolution(1080, 2340);
    std::vector<std::pair<int, int>> changes;
    TavGmControllerBase::ResolutionChanged.Add([&](int w, int h) { changes.emplace_back(w, h); });
    // Level 10 keeps the full 1080 width and raises no event. Level 1 then halves both sides, from
    // 1080 x 2340 to 540 x 1170.
    controller->OnQualitySettingsApplied(10);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(engine::Screen::Current().Width(), 1080);
    controller->OnQualitySettingsApplied(1);
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{540, 1170}}));
    EXPECT_EQ(engine::Screen::Current().Width(), 540);
    EXPECT_EQ(engine::Screen::Current().Height(), 1170);
    EXPECT_TRUE(LogHas("Resolution is set. W: 540, H: 1170"));
    EXPECT_TRUE(LogHas("Resolution is changed!"));
}

TEST_F(TavGmControllerTest, QualityScalesTheResolutionTheTuningStartedFrom) {
    // Stored before the controller exists, so the quality reaches it through the tuning and not
    // through a direct call as in the test above.
    DeviceSettings::SetInt("qualitySetting", 1);
    StartService({}, gmtest::ServiceConfigText(R"({"minClientVersion": 1.0, "liveTuneEnabled": true})"));
    std::vector<std::pair<int, int>> changes;
    TavGmControllerBase::ResolutionChanged.Add([&](int w, int h) { changes.emplace_back(w, h); });
    auto* controller = CreateController(Deployment());
    // Confirms that the controller took the default size at creation. The expected 360 x 640 is
    // half of the later 720 x 1280, so the base must be read again when the tuning starts.
    ASSERT_EQ(controller->InitialWidth(), engine::Screen::kDefaultWidth);
    // The screen changes after creation (a resized window, say), before the tuning starts.
    engine::Screen::Current().SetResolution(720, 1280, false);
    ASSERT_TRUE(Pump([&] { return !changes.empty(); }));
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{360, 640}}));
    EXPECT_EQ(engine::Screen::Current().Width(), 360);
    EXPECT_EQ(engine::Screen::Current().Height(), 640);
}

TEST_F(TavGmControllerTest, OfflineStartOpensTheGateWithoutAnUpdateVerdict) {
    engine::Reachability::SetOverride(engine::NetworkReachability::NotReachable);
    int updates = 0;
    TavGmControllerBase::UpdateRequired.Add([&] { ++updates; });
    auto* controller = CreateController(Deployment());
    ASSERT_TRUE(Pump([] { return TavGmControllerBase::IsInitialized(); }));
    // An empty optional means that no verdict exists, which differs from false. The gate still
    // opens, so code waiting behind it has to handle this third state.
    EXPECT_FALSE(controller->IsUpdateRequired().has_value());
    EXPECT_TRUE(LogHas("Tavlo GM is not initialized yet!"));
    EXPECT_EQ(updates, 0);
}

TEST_F(TavGmControllerTest, UpdateRequiredIsRaisedOnceWhenTheServiceWantsANewerVersion) {
    // The client reports version 1.4. A minimum of 1.5 asks for an update, while an equal minimum
    // of 1.4 is satisfied.
    for (const auto& [minimum, expected] : std::vector<std::pair<std::string, int>>{{"1.5", 1}, {"1.4", 0}}) {
        SCOPED_TRACE(minimum);
        // Each row has to begin with a closed gate. If it were still open from the row before, the
        // wait below would end at once.
        Restart();
        gmservice::ServiceOptions options;
        StartService(options, gmtest::ServiceConfigText(R"({"minClientVersion": )" + minimum + "}"));
        int updates = 0;
        TavGmControllerBase::UpdateRequired.Add([&] { ++updates; });
        // Online, the gate opens a fixed step after the answer, so the check sees its minimum.
        auto* controller = CreateController(Deployment());
        ASSERT_TRUE(Pump([] { return TavGmControllerBase::IsInitialized(); }));
        // The extra frames give a repeated event the chance to show up before the count is
        // compared.
        world->Step(5);
        EXPECT_EQ(updates, expected);
        // With a minimum of 1.4 the answer is a definite false, not the empty value of an offline
        // start.
        EXPECT_EQ(controller->IsUpdateRequired(), std::optional<bool>(expected == 1));
        if (expected == 1) {
            EXPECT_TRUE(LogHas("Min Client Version requirement does NOT satisfied!"));
        }
    }
}

TEST_F(TavGmControllerTest, BuildNumberOptionsArePersisted) {
    EXPECT_FALSE(TavGmControllerBase::IsCustomBuildNumberUsageForced());
    // The setters are static and need no controller. The flag lands in the device settings as the
    // integer 1.
    TavGmControllerBase::SetIsCustomBuildNumberUsageForced(true);
    TavGmControllerBase::SetCustomBuildNumber(12.5f);
    EXPECT_EQ(DeviceSettings::GetInt("IsCustomBuildNumberUsageForced"), 1);
    EXPECT_TRUE(TavGmControllerBase::IsCustomBuildNumberUsageForced());
    EXPECT_FLOAT_EQ(TavGmControllerBase::CustomBuildNumber(), 12.5f);
}

TEST_F(TavGmControllerTest, TheControllerBuildsTheClientFromItsSettings) {
    GameSettings game;
    game.PersistentProgressEnabled = true;
    game.SubscriptionEnabled = true;
    CreateController(Deployment(), game);
    EXPECT_EQ(TavGm::GameSettings().AppStoreId(), "com.example.nomfare");
    EXPECT_TRUE(TavGm::GameSettings().SubscriptionEnabled());
    EXPECT_TRUE(TavGm::GameSettings().PersistentProgressEnabled);
    // The progress object exists as soon as the controller is created, before any frame has run.
    EXPECT_NE(TavGm::PlayerProgress(), nullptr);
    EXPECT_EQ(TavGm::TavGmTrackerUrl, "http://127.0.0.1:9");
    EXPECT_TRUE(TavloUtils::InternetConnectionController::IsInitialized());
    EXPECT_EQ(TavGm::Status(), InitializationStatus::NotStarted);
    // Initialisation begins with this first step. Until then, handlers can still be added without
    // missing a status change.
    world->Step();
    EXPECT_EQ(TavGm::Status(), InitializationStatus::Initializing);
}

}  // namespace
}  // namespace TavloGM
