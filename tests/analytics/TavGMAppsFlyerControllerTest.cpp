/*
 * Exercises the attribution controller from its first frame through conversion data, events and
 * destruction. The controller sets up the SDK when its object starts, so a test prepares client
 * and settings, creates the component and steps the world once. Conversion data then comes in
 * through the SDK's listener; it completes the deeplink check, may be stored in the client, and
 * may lead to an attribution request that waits for the client. First-session and tracking-prompt
 * events are held back too, by the controller gate and the client respectively.
 */
#include "analytics/TavGMAppsFlyerController.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AnalyticsFixture.h"
#include "engine/sdk/SdkSettings.h"

namespace TavloAnalytics::testing {
namespace {

using engine::Json;
using engine::LogType;
using TavloGMAppsFlyer::TavGMAppsFlyerController;
using Values = engine::sdk::AttributionEventValues;

// Adds to the shared fixture what these tests repeat: starting the controller, delivering
// conversion data, and recording the results of the deeplink check.
class AppsFlyerControllerTest : public AnalyticsTest {
protected:
    void TearDown() override {
        // The SDK settings are global, so a developer key set by one test would otherwise still
        // apply in the next.
        engine::sdk::SdkSettings::Reset();
        AnalyticsTest::TearDown();
    }

    // Creates the controller and runs the frame in which it starts.
    TavGMAppsFlyerController* StartController() {
        auto* controller = world->Create("AppsFlyer")->AddComponent<TavGMAppsFlyerController>();
        // The subscription is made before the step, so that a check completed in the very first
        // frame would be recorded too.
        controller->DeeplinkCheckCompleted.Add(
            [this](bool hasStatus) { deeplinkChecks.push_back(hasStatus); });
        world->Step();
        return controller;
    }

    void DeliverConversionData(const std::string& text) {
        // A fatal assertion leaves just this helper, not the calling test; what it prevents is the
        // null dereference on the next line.
        ASSERT_NE(attribution->Listener(), nullptr);
        attribution->Listener()->onConversionDataSuccess(text);
    }

    // One entry per completed check, telling whether the data had an af_status. TearDown does not
    // clear it, so a test that rebuilds the fixture has to do so itself.
    std::vector<bool> deeplinkChecks;
};

TEST_F(AppsFlyerControllerTest, StartSetsUpAndStartsTheSdk) {
    client->savedDeviceId = "saved-device-1";
    auto* controller = StartController();

    // The complete order matters: the user id and the Android id setting are given before InitSdk,
    // and StartSdk comes last. The index-based checks below rely on this same sequence.
    EXPECT_EQ(attribution->Names(),
              (std::vector<std::string>{"SetIsDebug", "StartAdRevenue", "SetCustomerUserId",
                                        "SetCollectAndroidId", "InitSdk", "StartSdk"}));
    EXPECT_EQ(attribution->Calls()[0].args["isDebug"], false);
    const std::string uniqueId = attribution->Calls()[2].args["customerUserId"];
    EXPECT_EQ(uniqueId.size(), 32u) << "the platform's unique device identifier";
    EXPECT_EQ(attribution->Calls()[3].args["collect"], true);
    EXPECT_EQ(attribution->Calls()[4].args, (Json{{"devKey", "Qx7LpTz2KdWn9RbVh3JsYc"},
                                                  {"appId", "com.nomfare.game"},
                                                  {"hasConversionListener", true}}));
    // Two identifiers are in play: the saved one is what gets logged as the device ID, while the
    // SDK received the platform's 32-character identifier as customer user id.
    EXPECT_TRUE(Logs().Contains("[TavGMAppsFlyerController] [Appsflyer Start]: Device ID: saved-device-1"));
    // Starting the SDK does not complete the check; conversion data has to arrive first.
    EXPECT_FALSE(controller->IsDeeplinkCheckCompleted());
    EXPECT_EQ(Logs().Count(LogType::Error), 0u);
    world->GetWorld().LoadScene("Next");
    EXPECT_FALSE(controller->IsDestroyed()) << "survives scene loads";
}

TEST_F(AppsFlyerControllerTest, DeveloperKeyComesFromTheSettingsAndEmptyDeviceIdFallsBackToThePlatformsOwn) {
    engine::sdk::SdkSettings settings;
    settings.attributionDevKey = "AnotherKey123";
    // Set before the controller starts, because the key is handed over in InitSdk during that
    // first frame.
    engine::sdk::SdkSettings::Set(settings);
    StartController();
    EXPECT_EQ(attribution->Named("InitSdk")[0].args["devKey"], "AnotherKey123");
    const std::string uniqueId = attribution->Named("SetCustomerUserId")[0].args["customerUserId"];
    // No device id was saved here, so the logged ID has to equal the one sent as customer user id.
    EXPECT_TRUE(Logs().Contains("Device ID: " + uniqueId));
}

TEST_F(AppsFlyerControllerTest, MissingPackageIdentifierSkipsInitialisationButStillStarts) {
    // An empty override stands for a project without a package identifier. It leaves out both
    // InitSdk and the Android id setting, yet StartSdk is still called.
    TavGMAppsFlyerController::PackageIdentifierOverride = "";
    StartController();
    EXPECT_EQ(attribution->Count("InitSdk"), 0u);
    EXPECT_EQ(attribution->Count("SetCollectAndroidId"), 0u);
    EXPECT_EQ(attribution->Count("StartSdk"), 1u);
    EXPECT_TRUE(Logs().Contains(
        LogType::Warning, "Appsflyer cannot be initialized since AndroidId cannot be found in the project."));
}

TEST_F(AppsFlyerControllerTest, FirstSessionIsReportedOnceTheGameIsReadyOnlyOnAFirstRun) {
    for (const bool firstSession : {true, false}) {
        SCOPED_TRACE(firstSession ? "first session" : "later session");
        // The fixture is rebuilt for each pass, and the client's fields are set afterwards because
        // the controller consults them once it runs.
        TearDown();
        SetUp();
        client->isFirstSession = firstSession;
        client->refSource = "campaign-source";
        StartController();
        EXPECT_TRUE(attribution->Events().empty());
        // The first frame sends nothing even in a first session; opening the gate is what lets the
        // event go, and it takes the client's referral source with it.
        client->OpenControllerGate();
        if (firstSession) {
            ASSERT_EQ(attribution->Events().size(), 1u);
            EXPECT_EQ(attribution->Events()[0].name, "FirstSession");
            EXPECT_EQ(attribution->Events()[0].values, (Values{{"Source", "campaign-source"}}));
            EXPECT_TRUE(Logs().Contains("Sending first session report..."));
            EXPECT_TRUE(Logs().Contains("First session report sent!"));
        } else {
            EXPECT_TRUE(attribution->Events().empty());
        }
    }
}

TEST_F(AppsFlyerControllerTest, OrganicFirstLaunchStoresTrimmedDataAndSendsAttributionOnce) {
    auto* controller = StartController();
    // Six fields go in. The launch flag, both times and the message are removed, af_status and
    // media_source stay, and the SDK's own id is added as appsFlyerId, which leaves three.
    DeliverConversionData(
        R"({"af_status":"Organic","is_first_launch":true,"click_time":"2026-12-01","install_time":"x",)"
        R"("af_message":"organic install","media_source":"none"})");

    ASSERT_TRUE(client->conversionData.has_value());
    // The stored text is parsed before comparing, so its spacing and formatting play no part.
    const Json stored = *engine::ParseJson(*client->conversionData);
    EXPECT_EQ(stored, (Json{{"af_status", "Organic"},
                            {"media_source", "none"},
                            {"appsFlyerId", "1798761600000-1234567890123456789"}}));
    EXPECT_FALSE(controller->IsDeeplinkSession());
    EXPECT_TRUE(controller->IsDeeplinkCheckCompleted());
    // True here means that af_status was present, not that a deeplink was found; the "Organic"
    // value is what makes the session an ordinary one.
    EXPECT_EQ(deeplinkChecks, (std::vector<bool>{true}));
    EXPECT_TRUE(Logs().Contains(LogType::Log, "Valid deeplink could NOT be found!"));
    EXPECT_TRUE(Logs().Contains("First Launch, writing conversion data"));
    EXPECT_TRUE(Logs().Contains("AppsFlyerId: 1798761600000-1234567890123456789"));

    // The attribution request waits for the service client.
    EXPECT_EQ(client->attributionRequests, 0);
    client->CompleteInitialization();
    EXPECT_EQ(client->attributionRequests, 1);
}

TEST_F(AppsFlyerControllerTest, ConversionDataCases) {
    // The expectations are independent of each other: stored follows is_first_launch, deeplink
    // follows af_status, hasStatus tells whether that field existed, and the request count depends
    // on whether attribution was already updated.
    struct Case {
        const char* name;
        std::string data;
        bool attributionAlreadyUpdated;
        bool stored;
        bool deeplink;
        bool hasStatus;
        int attributionRequests;
        std::string statusLog;
    };
    // A missing af_status counts as a deeplink, just like "Non-organic". The launch flag is
    // accepted as a boolean or as the text "true". Unparsable text behaves like an empty object:
    // no status, so a deeplink, and no launch flag, so nothing is stored, but the attribution
    // request still goes out.
    const std::vector<Case> cases{
        {"no af_status", R"({"is_first_launch":true,"media_source":"ads"})", false, true, true, false, 1,
         "Valid Deeplink is FOUND!"},
        {"non-organic", R"({"af_status":"Non-organic","is_first_launch":"true"})", false, true, true, true, 1,
         "Valid Deeplink is FOUND!"},
        {"later launch", R"({"af_status":"Organic","is_first_launch":false})", false, false, false, true, 1,
         "Valid deeplink could NOT be found!"},
        {"later launch, already sent", R"({"af_status":"Organic","is_first_launch":false})", true, false,
         false, true, 0, "Attribution is ALREADY updated!"},
        {"not a JSON object", "garbage", false, false, true, false, 1, "Valid Deeplink is FOUND!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Rebuilding the fixture leaves this vector alone, and a leftover entry would break the
        // one-element comparison below.
        deeplinkChecks.clear();
        client->isAttributionUpdated = c.attributionAlreadyUpdated;
        // With the client ready beforehand, a request is made during the delivery itself and can
        // be counted straight away.
        client->CompleteInitialization();
        auto* controller = StartController();
        DeliverConversionData(c.data);
        EXPECT_EQ(client->conversionData.has_value(), c.stored);
        EXPECT_EQ(controller->IsDeeplinkSession(), c.deeplink);
        EXPECT_EQ(deeplinkChecks, (std::vector<bool>{c.hasStatus}));
        EXPECT_EQ(client->attributionRequests, c.attributionRequests);
        EXPECT_TRUE(Logs().Contains(c.statusLog));
    }
}

TEST_F(AppsFlyerControllerTest, AnAttributionIdInTheDataIsKept) {
    StartController();
    DeliverConversionData(R"({"is_first_launch":true,"appsFlyerId":"own-id"})");
    // The SDK's id is a fallback: an appsFlyerId already in the data must not be overwritten by
    // it.
    EXPECT_EQ((*engine::ParseJson(*client->conversionData))["appsFlyerId"], "own-id");
}

TEST_F(AppsFlyerControllerTest, ConversionFailuresAreOnlyLogged) {
    auto* controller = StartController();
    // These three callbacks bypass the conversion path, so they neither complete the deeplink
    // check nor store anything; even a well-formed app-open link ends in the log.
    attribution->Listener()->onConversionDataFail("network down");
    attribution->Listener()->onAppOpenAttribution(R"({"link":"x"})");
    attribution->Listener()->onAppOpenAttributionFailure("bad link");
    EXPECT_FALSE(controller->IsDeeplinkCheckCompleted());
    EXPECT_TRUE(deeplinkChecks.empty());
    EXPECT_FALSE(client->conversionData.has_value());
    EXPECT_TRUE(Logs().Contains("didReceiveConversionDataWithError: network down"));
    EXPECT_TRUE(Logs().Contains(R"(onAppOpenAttribution: {"link":"x"})"));
    EXPECT_TRUE(Logs().Contains("onAppOpenAttributionFailure"));
}

TEST_F(AppsFlyerControllerTest, LevelReachedEventHasNoValues) {
    auto* controller = StartController();
    controller->SendLevelReachedEvent(5);
    ASSERT_EQ(attribution->Events().size(), 1u);
    // The level is part of the event name, 5 giving "level_reached_5", which leaves no values to
    // send: the optional is absent, not an empty list.
    EXPECT_EQ(attribution->Events()[0].name, "level_reached_5");
    EXPECT_FALSE(attribution->Events()[0].values.has_value());
    EXPECT_TRUE(Logs().Contains("Sending level reached event: 5"));
}

TEST_F(AppsFlyerControllerTest, TrackingPromptOutcomesAreReportedWithTheirContext) {
    // An undetermined status with authorisation needed is what makes the controller listen for the
    // user's answer.
    client->authorizationNeeded = true;
    client->status = IDFAAuthorizationStatus::NotDetermined;
    client->abTestId = 7;
    client->abTestGroup = 2;
    auto* controller = StartController();

    // The arguments come back as text in the event: true as AtStart "True", false as IsInitial
    // "False", and 3 as Count "3".
    controller->OnIDFANativeUiAuthorizationInitiated(true, false, 3);
    EXPECT_TRUE(attribution->Events().empty()) << "waits for the service client";
    client->CompleteInitialization();
    // The answer carries no context of its own, so the second event has to reuse what was
    // remembered from the call above.
    client->Answer(IDFAAuthorizationStatus::Denied);

    ASSERT_EQ(attribution->Events().size(), 2u);
    // Both events share five of the six values, in a fixed order; only Result differs, "Initiated"
    // for the prompt and then the name of the status.
    const auto expected = [](const char* result) {
        return Values{{"AbTestId", "7"},   {"AbTestGroup", "2"},   {"Result", result},
                      {"AtStart", "True"}, {"IsInitial", "False"}, {"Count", "3"}};
    };
    EXPECT_EQ(attribution->Events()[0].name, "ATTNativeOverlay");
    EXPECT_EQ(attribution->Events()[0].values, expected("Initiated"));
    EXPECT_EQ(attribution->Events()[1].values, expected("Denied"));
    EXPECT_TRUE(Logs().Contains("Report Authorization status: Denied"));
    EXPECT_EQ(TavGMAppsFlyerController::AuthorizationCount(), 3);
}

TEST_F(AppsFlyerControllerTest, NoPromptMeansNoAuthorisationListener) {
    StartController();
    // The client is completed before looking for subscribers, so a subscription deferred until
    // then would show up as well.
    client->CompleteInitialization();
    EXPECT_FALSE(client->statusChanged.HasSubscribers());
    client->Answer(IDFAAuthorizationStatus::Authorized);
    EXPECT_TRUE(attribution->Events().empty());
}

TEST_F(AppsFlyerControllerTest, ADestroyedControllerNoLongerReceivesCallbacks) {
    client->authorizationNeeded = true;
    client->status = IDFAAuthorizationStatus::NotDetermined;
    auto* controller = StartController();
    // Fetched before the destruction and called after it, the way an SDK may still hold its
    // listener. The listener must therefore outlive the controller and drop what it receives.
    auto* listener = attribution->Listener();
    world->GetWorld().DestroyImmediate(controller->GetGameObject());
    world->Step();
    listener->onConversionDataSuccess(R"({"is_first_launch":true})");
    client->Answer(IDFAAuthorizationStatus::Authorized);
    // Completing the client last releases whatever was still queued for the destroyed controller,
    // so that the counts below cover deferred work as well as direct callbacks.
    client->CompleteInitialization();
    EXPECT_FALSE(client->conversionData.has_value());
    EXPECT_EQ(client->attributionRequests, 0);
    EXPECT_TRUE(attribution->Events().empty());
}

}  // namespace
}  // namespace TavloAnalytics::testing
