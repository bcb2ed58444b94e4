/*
 * Runs the Facebook start-up against a recording SDK and a controllable client. Initialize first
 * brings up the SDK unless that has been done, then sets the advertiser tracking switch, and
 * activates the app last. Two things can suspend this path: an SDK that has not completed yet, and
 * a tracking status that is still undetermined. Tests arrange both before calling Initialize and
 * release them by hand, checking that activation happens once or, after a failure, not at all.
 */
#include "analytics/TavFacebookController.h"

#include <vector>

#include <gtest/gtest.h>

#include "AnalyticsFixture.h"
#include "engine/core/Time.h"

namespace TavloAnalytics::testing {
namespace {

using engine::LogType;
using TavloFacebook::TavFacebookController;

using FacebookControllerTest = AnalyticsTest;

TEST_F(FacebookControllerTest, WithoutTrackingAuthorisationTrackingIsOnAndTheAppIsActivatedOnce) {
    TavFacebookController::Initialize();
    // The tracking switch has to be set before activation, so the exact sequence is compared and
    // not just the presence of the calls.
    EXPECT_EQ(social->Names(),
              (std::vector<std::string>{"Init", "SetAdvertiserTrackingEnabled", "ActivateApp"}));
    EXPECT_EQ(social->AdvertiserTrackingValues(), (std::vector<bool>{true}));
    EXPECT_TRUE(Logs().Contains("[TavFacebookController] [Initialize]: Initializing Facebook SDK"));
    EXPECT_TRUE(Logs().Contains("Facebook initialize result: True"));
    EXPECT_TRUE(Logs().Contains(LogType::Log, "[TavFacebookController] : Facebook activated"));
}

TEST_F(FacebookControllerTest, AnInitialisedSdkIsNotInitialisedAgain) {
    // Being initialised already skips the Init call alone; the tracking switch and the activation
    // still follow.
    social->SetInitialized(true);
    TavFacebookController::Initialize();
    EXPECT_EQ(social->Names(), (std::vector<std::string>{"SetAdvertiserTrackingEnabled", "ActivateApp"}));
    EXPECT_TRUE(
        Logs().Contains("[TavFacebookController] [Initialize]: Facebook SDK is already INITIALIZED!"));
}

TEST_F(FacebookControllerTest, ActivationWaitsForTheSdksCompletion) {
    // With no outcome set, the recorded Init stays pending until CompleteInit supplies a result,
    // which gives the test a moment between request and completion to look at.
    social->SetInitOutcome(std::nullopt);
    TavFacebookController::Initialize();
    EXPECT_EQ(social->ActivationCount(), 0u);
    social->CompleteInit(true);
    EXPECT_EQ(social->ActivationCount(), 1u);
}

TEST_F(FacebookControllerTest, FailedInitialisationActivatesNothing) {
    social->SetInitOutcome(false);
    TavFacebookController::Initialize();
    EXPECT_TRUE(Logs().Contains("Facebook initialize result: False"));
    EXPECT_TRUE(Logs().Contains(LogType::Error, "Failed to Initialize the Facebook SDK"));
    EXPECT_EQ(social->ActivationCount(), 0u);
    // A failed Init stops the path before the tracking switch as well, so no value is passed to an
    // SDK that did not come up.
    EXPECT_TRUE(social->AdvertiserTrackingValues().empty());
}

TEST_F(FacebookControllerTest, KnownTrackingStatusSetsTheSwitchAtOnce) {
    struct Case {
        IDFAAuthorizationStatus status;
        bool tracking;
    };
    // Only Authorized turns tracking on; Denied and Restricted both turn it off. In all three
    // cases the app is still activated, because the answer affects tracking and not the
    // activation.
    for (const Case c :
         {Case{IDFAAuthorizationStatus::Authorized, true}, Case{IDFAAuthorizationStatus::Denied, false},
          Case{IDFAAuthorizationStatus::Restricted, false}}) {
        SCOPED_TRACE(TavloGM::Models::IDFAAuthorizationStatusName(c.status));
        // A fresh fixture for each status keeps the recorded values and activation counts at one
        // per pass.
        TearDown();
        SetUp();
        // The client has to say that authorisation is needed for the status to matter; without
        // that, tracking is simply switched on, as in the first test.
        client->authorizationNeeded = true;
        client->status = c.status;
        TavFacebookController::Initialize();
        EXPECT_EQ(social->AdvertiserTrackingValues(), (std::vector<bool>{c.tracking}));
        EXPECT_EQ(social->ActivationCount(), 1u);
        EXPECT_TRUE(
            Logs().Contains(std::string("AdvertiserTrackingEnabled: ") + (c.tracking ? "True" : "False")));
    }
}

TEST_F(FacebookControllerTest, UndeterminedStatusWaitsForTheAnswerThenActivatesOnce) {
    client->authorizationNeeded = true;
    client->status = IDFAAuthorizationStatus::NotDetermined;
    TavFacebookController::Initialize();
    EXPECT_TRUE(Logs().Contains("Wait for authorization!"));
    EXPECT_EQ(social->ActivationCount(), 0u);
    // Neither step may run early: a switch value set now would be a guess about an answer the user
    // has not given.
    EXPECT_TRUE(social->AdvertiserTrackingValues().empty());

    client->Answer(IDFAAuthorizationStatus::Denied);
    EXPECT_EQ(social->AdvertiserTrackingValues(), (std::vector<bool>{false}));
    EXPECT_EQ(social->ActivationCount(), 1u);
    EXPECT_TRUE(Logs().Contains("FacebookAdvertiserTrackingEnabled: False"));

    // The handler removed itself: a later change does nothing more.
    client->Answer(IDFAAuthorizationStatus::Authorized);
    EXPECT_EQ(social->ActivationCount(), 1u);
    // The subscription itself has to be gone, not just ignored, so that the client keeps no
    // handler after the answer.
    EXPECT_FALSE(client->statusChanged.HasSubscribers());
}

TEST_F(FacebookControllerTest, SdkScreensPauseAndResumeGameTime) {
    TavFacebookController::Initialize();
    // One frame runs at normal speed first, so the clock is moving before the SDK's screen stops
    // it.
    world->Step();
    social->ShowOrHideGame(false);
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    const double before = world->GetWorld().GetClock().time;
    world->Step(10);
    // Exact equality of doubles is intended: at a time scale of 0 each frame adds nothing to game
    // time, so the value cannot drift.
    EXPECT_EQ(world->GetWorld().GetClock().time, before);
    social->ShowOrHideGame(true);
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
}

}  // namespace
}  // namespace TavloAnalytics::testing
