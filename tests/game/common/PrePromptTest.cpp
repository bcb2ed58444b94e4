/*
 * Checks the overlay that asks for tracking permission, from the request event that opens it to
 * the reports its buttons send. A request opens it at once, or after the current overlay has
 * closed, and each showing raises a stored counter. Later closes the overlay immediately, while
 * Allow keeps it up until the authorization status changes. Reports go both to the game's own
 * client and to the attribution service, and wait until the client is initialised.
 */
#include <algorithm>
#include <cmath>
#include <memory>

#include "CommonScreensFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/common/IDFAAuthorizationOverlay.h"
#include "game/common/LoadingOverlay.h"
#include "navigation/CommonContentTypes.h"

namespace common_test {
namespace {

using TavloGM::TavGmIDFAController;
using TavloNavigation::CommonContentTypes;
using Views::IDFAAuthorizationOverlay;

class PrePromptTest : public CommonScreensTest {
protected:
    // The base fixture is set up first and the controller next, so its listener is in place before
    // a test raises a request. A missing overlay fails here, and the test body is then not run.
    void SetUp() override {
        CommonScreensTest::SetUp();
        Controllers::CommonUiController::Initialize();
        prePrompt = Overlay<IDFAAuthorizationOverlay>(CommonContentTypes::IDFAAuthorizationOverlay);
        ASSERT_NE(prePrompt, nullptr);
    }

    // Takes the flags in the event's own order, start first and initial second. Two bools are
    // easily swapped without a compile error, so the tests use differing values.
    void Request(bool atStart, bool isInitial) {
        TavGmIDFAController::IDFACustomUiAuthorizationInitiated.Raise(atStart, isInitial);
    }
    // Compares with the instance found in SetUp, so it is false both when nothing is open and when
    // some other overlay is.
    bool PrePromptActive() const { return overlays->ActiveView.Get() == prePrompt; }

    IDFAAuthorizationOverlay* prePrompt = nullptr;
};

TEST_F(PrePromptTest, OpensAtOnceWithTheRequestAndCountsEachShowing) {
    Request(true, false);
    Settle();
    ASSERT_TRUE(PrePromptActive());
    EXPECT_TRUE(prePrompt->OpenedAtStart());
    EXPECT_FALSE(prePrompt->IsInitial());
    // The count lives in the device settings and goes up per showing: 1 here, then 2 after the
    // overlay has been closed and requested again.
    EXPECT_EQ(engine::DeviceSettings::GetInt("attOverlayTotalShowCountKey"), 1);
    EXPECT_EQ(prePrompt->_headerText->GetText(),
              "<b><color=#02CE55>Allow now</color></b>, so you will not be distracted by random ads later!");
    EXPECT_EQ(prePrompt->_descriptionText->GetText(), "97% of users want to see tailored ads.");
    EXPECT_TRUE(prePrompt->_allowButton->Interactable());
    EXPECT_TRUE(prePrompt->_laterButton->Interactable());

    prePrompt->_laterButton->Press();
    Settle();
    EXPECT_FALSE(overlays->ActiveView);
    Request(false, false);
    Settle();
    EXPECT_TRUE(PrePromptActive());
    EXPECT_EQ(engine::DeviceSettings::GetInt("attOverlayTotalShowCountKey"), 2);
}

TEST_F(PrePromptTest, WaitsForTheLoadingOverlayAndOpensWithTheLatestFlags) {
    // The loading overlay occupies the screen first, so the requests that follow have to wait.
    overlays->Open(std::make_shared<TavloNavigation::Models::LoadingOverlayParams>());
    Settle();
    Request(true, true);
    // The second request differs in the first flag, so the expected pair, not at start but
    // initial, can come only from the latest one.
    Request(false, true);
    Settle();
    EXPECT_NE(overlays->ActiveView.Get(), nullptr);
    EXPECT_FALSE(PrePromptActive());
    // A request that is still waiting is not a showing, so the counter has not moved.
    EXPECT_EQ(engine::DeviceSettings::GetInt("attOverlayTotalShowCountKey"), 0);

    overlays->Close();
    Settle();
    ASSERT_TRUE(PrePromptActive());
    EXPECT_FALSE(prePrompt->OpenedAtStart());
    EXPECT_TRUE(prePrompt->IsInitial());
    // Two requests while waiting still open it once.
    EXPECT_EQ(engine::DeviceSettings::GetInt("attOverlayTotalShowCountKey"), 1);

    // The waiting subscription was one-shot: closing the pre-prompt opens nothing more.
    prePrompt->_laterButton->Press();
    Settle();
    EXPECT_FALSE(overlays->ActiveView);
}

TEST_F(PrePromptTest, LaterReportsOnceTheClientIsReadyAndClosesTheOverlay) {
    // The test ids are set before the press so that the report has values other than defaults to
    // carry.
    client->abTestId = 7;
    client->abTestGroup = 2;
    world->Create("AppsFlyer")->AddComponent<TavloGMAppsFlyer::TavGMAppsFlyerController>();
    world->Step();
    Request(true, false);
    Settle();
    prePrompt->_laterButton->Press();
    // Checked before any further frame runs: the press itself disables both buttons, so a second
    // tap cannot send another answer.
    EXPECT_FALSE(prePrompt->_laterButton->Interactable());
    EXPECT_FALSE(prePrompt->_allowButton->Interactable());
    Settle();
    EXPECT_FALSE(overlays->ActiveView);
    // The client is not initialised yet, so the report is held back, yet the overlay has closed
    // without waiting for it.
    EXPECT_TRUE(ReportsNamed("ATTCustomOverlay").empty());

    client->CompleteInitialization();
    auto sent = ReportsNamed("ATTCustomOverlay");
    // These two asserts guard the index and the dereference below, which would otherwise crash the
    // test run.
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_TRUE(sent[0]->parameters);
    // The client's report keeps the ids and the count as numbers, while the two flags are the
    // words True and False.
    const engine::Json expected = {{"AbTestId", 7},     {"AbTestGroup", 2},     {"Result", "Later"},
                                   {"AtStart", "True"}, {"IsInitial", "False"}, {"Count", 1}};
    EXPECT_EQ(*sent[0]->parameters, expected);

    // The attribution service receives the same fields with text values throughout, so 7 becomes
    // "7".
    const engine::sdk::AttributionEventValues values = {{"AbTestId", "7"},      {"AbTestGroup", "2"},
                                                        {"Result", "Later"},    {"AtStart", "True"},
                                                        {"IsInitial", "False"}, {"Count", "1"}};
    int attributionReports = 0;
    for (const auto& event : attribution->Events()) {
        // Events of other names may be in the list, so reports are counted by name and not by the
        // list's size.
        if (event.name != "ATTCustomOverlay")
            continue;
        ++attributionReports;
        EXPECT_EQ(event.values, values);
    }
    EXPECT_EQ(attributionReports, 1);
    EXPECT_TRUE(world->Logs().Contains(
        "ATTCustomOverlay event Reported!\nAbTestId: 7\nAbTestGroup: 2\nResult: Later\nAtStart: True\n"
        "IsInitial: False\nShowCount: 1"));
}

TEST_F(PrePromptTest, AllowStaysOpenUntilTheStatusChangesThenRestoresTheGlow) {
    // With the client ready beforehand, the report leaves as soon as Allow is pressed.
    client->CompleteInitialization();
    Request(false, true);
    Settle();
    // The glow pulses between its laid-out alpha and 0.
    float lowest = 1.0f, highest = 0.0f;
    // The starting values of 1 and 0 are the reverse of the extremes sought, so the first frame
    // replaces them. Sampling over many frames avoids depending on the pulse's phase.
    for (int frame = 0; frame < 130; ++frame) {
        world->Step();
        lowest = std::min(lowest, prePrompt->_glowImage->GetColor().a);
        highest = std::max(highest, prePrompt->_glowImage->GetColor().a);
    }
    EXPECT_LT(lowest, 0.05f);
    EXPECT_GT(highest, 0.5f);
    // The peak is the laid-out alpha of 0.55, with a little room for rounding.
    EXPECT_LE(highest, 0.55f + 1e-4f);

    prePrompt->_allowButton->Press();
    Settle();
    EXPECT_TRUE(PrePromptActive());
    EXPECT_FALSE(prePrompt->_allowButton->Interactable());
    // Pressing Allow ends the pulse at full alpha, not at the laid-out 0.55.
    EXPECT_FLOAT_EQ(prePrompt->_glowImage->GetColor().a, 1.0f);
    auto sent = ReportsNamed("ATTCustomOverlay");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ((*sent[0]->parameters)["Result"], "Allow");
    EXPECT_EQ((*sent[0]->parameters)["IsInitial"], "True");

    // Even a refusal closes the overlay: the change of status matters here, not which answer was
    // given.
    TavGmIDFAController::AuthorizationStatusChanged.Raise(
        TavGmIDFAController::IDFAAuthorizationStatus::Denied);
    Settle();
    EXPECT_FALSE(overlays->ActiveView);
    EXPECT_FLOAT_EQ(prePrompt->_glowImage->GetColor().a, 1.0f);

    // Closed, it no longer listens: a later status change leaves another overlay alone.
    overlays->Open(std::make_shared<TavloNavigation::Models::LoadingOverlayParams>());
    Settle();
    TavGmIDFAController::AuthorizationStatusChanged.Raise(
        TavGmIDFAController::IDFAAuthorizationStatus::Authorized);
    Settle();
    EXPECT_NE(overlays->ActiveView.Get(), nullptr);
    EXPECT_FALSE(PrePromptActive());
}

}  // namespace
}  // namespace common_test
