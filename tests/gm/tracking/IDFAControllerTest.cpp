/*
 * Checks when TavGmIDFAController asks for tracking permission and when a waiting caller may go
 * on. A scripted prompt stands in for the platform's own, and the fixture records the controller's
 * three events in vectors that the tests compare. Remote settings come from a local service, so a
 * test sets its prompt provider first, then calls Start, and only then makes attempts. The cases
 * run from no prompt on the platform, through a direct native prompt, to the game's own pre-prompt
 * and a disabled feature.
 */
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "gm/reporting/TavGmReporting.h"
#include "gm/tracking/TavGmIDFAController.h"
#include "tests/gm/GmTestFixture.h"
#include "tests/gm/ScriptedTracking.h"

namespace TavloGM {
namespace {

using engine::DeviceSettings;
using gmtest::GmTest;
using Status = Models::IDFAAuthorizationStatus;
using Tracking = engine::sdk::TrackingAuthorizationStatus;

class IDFAControllerTest : public GmTest {
protected:
    void SetUp() override {
        GmTest::SetUp();
        TavGmIDFAController::AuthorizationStatusChanged.Add([this](Status s) { answers.push_back(s); });
        TavGmIDFAController::IDFACustomUiAuthorizationInitiated.Add([this](bool atStart, bool isInitial) {
            custom.push_back({atStart, isInitial});
        });
        TavGmIDFAController::IDFANativeUiAuthorizationInitiated.Add(
            [this](bool atStart, bool isInitial, int count) {
                native.push_back({atStart, isInitial, count});
            });
    }
    void TearDown() override {
        // The provider is global, so it is taken out here to keep one test's prompt from reaching
        // the next.
        engine::sdk::TrackingStatus::UseProvider(nullptr);
        GmTest::TearDown();
    }

    // A client whose remote settings are `settings`.
    void Start(const std::string& settings) {
        StartService({}, gmtest::ServiceConfigText(R"({"minClientVersion": 1.0})", settings));
        CreateController(Deployment());
        // Waits for both the client and the controller, since the tests act on remote settings and
        // on what happens at readiness.
        ASSERT_TRUE(Pump([] { return TavGm::IsInitialized() && TavGmControllerBase::IsInitialized(); }));
    }

    std::vector<Status> answers;
    std::vector<std::pair<bool, bool>> custom;
    std::vector<std::tuple<bool, bool, int>> native;
};

TEST_F(IDFAControllerTest, WithoutAPromptOnThisPlatformEveryCallerContinuesAtOnce) {
    TavGmIDFAController::Initialize();
    int ran = 0;
    TavGmIDFAController::TryToInitiateAuthorization(true, true, [&] { ++ran; });
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(LogHas("Request Authorization is ONLY avaliable in iOS"));
    EXPECT_EQ(TavGmIDFAController::AuthorizationStatus(), Status::NotNecessary);
    // The callback already ran inside the attempt, so running it again has nothing left to call
    // and the count stays 1.
    TavGmIDFAController::ExecuteCallback();
    EXPECT_EQ(ran, 1);

    TavGmIDFAController::RequestAuthorization();
    EXPECT_TRUE(TavGmIDFAController::IDFAAuthorizationRequested());
    // The request is remembered in the device settings even though no prompt exists here.
    EXPECT_EQ(DeviceSettings::GetInt("idfaAuthorizationRequested"), 1);
    // Clearing the log makes the next check see the second request alone, which finds the stored
    // flag and no longer logs the message.
    world->Logs().Clear();
    TavGmIDFAController::RequestAuthorization();
    EXPECT_FALSE(LogHas("Request Authorization is ONLY avaliable in iOS"));
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(native.empty());
}

TEST_F(IDFAControllerTest, TheClientAsksAfterReadinessAndReportsTheAnswer) {
    auto prompt = std::make_shared<gmtest::ScriptedPrompt>();
    engine::sdk::TrackingStatus::UseProvider(prompt);
    Start(R"({})");
    ASSERT_TRUE(prompt->Showing());
    EXPECT_EQ(TavGmIDFAController::AuthorizationStatus(), Status::NotDetermined);
    // One native prompt, raised without any call from the test: not at start, not marked initial,
    // and on try 1.
    EXPECT_EQ(native, (std::vector<std::tuple<bool, bool, int>>{{false, false, 1}}));
    EXPECT_EQ(TavGmIDFAController::IDFAAuthorizationTotalTryCount(), 1);
    EXPECT_TRUE(TavGmIDFAController::IDFAAuthorizationInGameInitialShown());
    EXPECT_TRUE(TavGmIDFAController::IDFAAuthorizationRequested());
    prompt->Choose(Tracking::Denied);
    EXPECT_EQ(answers, (std::vector<Status>{Status::Denied}));
    EXPECT_EQ(TavGmIDFAController::AuthorizationStatus(), Status::Denied);

    // Asked once per installation: a second attempt and a direct request show nothing.
    int ran = 0;
    TavGmIDFAController::TryToInitiateAuthorization(true, false, [&] { ++ran; });
    TavGmIDFAController::RequestAuthorization(true, false);
    // The caller is released at once although nothing is shown, so a game waiting on this callback
    // does not hang.
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(prompt->prompts, 1);
}

TEST_F(IDFAControllerTest, TheGamesPrePromptComesFirstAndLaterTriesFollowTheInterval) {
    auto prompt = std::make_shared<gmtest::ScriptedPrompt>();
    engine::sdk::TrackingStatus::UseProvider(prompt);
    // Turning off the request on initialise leaves the try count to this test. The threshold and
    // interval of 2 put the pre-prompt on tries 2 and 4.
    Start(R"({"idfaAuthenticationOnInitialize": "false", "idfaAuthorizationWithCustomUi": "true",
              "idfaAuthorizationInitialThreshold": "2", "idfaAuthorizationInterval": "2"})");
    ASSERT_TRUE(TavGmIDFAController::AuthorizationWithCustomUi());
    EXPECT_TRUE(custom.empty());

    // Counts released callers: 1 after try 1, still 1 while try 2 waits, 2 after "later", 3 after
    // try 3, and 4 once the native prompt of try 4 is answered.
    int waited = 0;
    const auto attempt = [&] {
        TavGmIDFAController::TryToInitiateAuthorization(false, false, [&] { ++waited; });
    };
    attempt();  // try 1: below the threshold
    EXPECT_EQ(waited, 1);
    EXPECT_TRUE(custom.empty());
    attempt();  // try 2: the first in-game pre-prompt; the caller waits for it
    EXPECT_EQ(custom, (std::vector<std::pair<bool, bool>>{{false, true}}));
    EXPECT_EQ(waited, 1);
    // The pre-prompt is the game's own screen; the native prompt waits for RequestAuthorization.
    EXPECT_EQ(prompt->prompts, 0);
    TavGmIDFAController::ExecuteCallback();  // "later"
    EXPECT_EQ(waited, 2);
    attempt();  // try 3: not on the interval
    EXPECT_EQ(custom.size(), 1u);
    attempt();  // try 4: the pre-prompt again, no longer the initial one
    EXPECT_EQ(custom.back(), (std::pair<bool, bool>{false, false}));
    TavGmIDFAController::RequestAuthorization();  // "allow"
    ASSERT_TRUE(prompt->Showing());
    prompt->Choose(Tracking::Authorized);
    EXPECT_EQ(answers, (std::vector<Status>{Status::Authorized}));
    // Choosing an answer in the native prompt also releases the caller held since try 4.
    EXPECT_EQ(waited, 4);
    EXPECT_EQ(TavGmIDFAController::IDFAAuthorizationTotalTryCount(), 4);
}

TEST_F(IDFAControllerTest, TriggeringWithThePrePromptRequestsNothingYetAndDisabledRequestsNothingAtAll) {
    auto prompt = std::make_shared<gmtest::ScriptedPrompt>();
    engine::sdk::TrackingStatus::UseProvider(prompt);
    Start(R"({"idfaAuthenticationOnInitialize": "false", "idfaAuthorizationWithCustomUi": "true",
              "idfaAuthorizationEnabled": "false"})");
    TavGmIDFAController::TriggerRequestAuthorization(true, true);
    // The pre-prompt event is raised even with authorization disabled; the flag checked next shows
    // that this does not count as a request.
    EXPECT_EQ(custom, (std::vector<std::pair<bool, bool>>{{true, true}}));
    EXPECT_FALSE(TavGmIDFAController::IDFAAuthorizationRequested());
    // With the feature disabled a direct request has no effect: the flag stays unset and no native
    // prompt appears.
    TavGmIDFAController::RequestAuthorization();
    EXPECT_FALSE(TavGmIDFAController::IDFAAuthorizationRequested());
    EXPECT_EQ(prompt->prompts, 0);
}

}  // namespace
}  // namespace TavloGM
