/*
 * Drives the analytics controller through its static Report calls and reads back what two
 * recording SDKs and the log captured. An event reaches the engine's service during the Report
 * call, while GameAnalytics calls are held until the client has completed its initialisation and
 * then run with the SDK set-up first. Tests therefore set client and SDK state first, create the
 * controller next, and choose when to complete the client; that choice decides whether an event is
 * queued or passed straight through. Stored settings carry the once-only flag for the first
 * completed level.
 */
#include "analytics/TavAnalyticsController.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AnalyticsFixture.h"
#include "analytics/TavGameAnalyticsConnector.h"

namespace TavloAnalytics::testing {
namespace {

using engine::Json;
using engine::LogType;

using AnalyticsControllerTest = AnalyticsTest;

// The X inside the text is the event name, so the test that searches for this warning has to
// report an event called exactly "X". The literals join into one string, and the match covers
// their spacing too.
const std::string kEmptyParameters =
    "You have tried to send an event with empty parameters dictionary in X event. You either forgot to add "
    "keys "
    "in that dictionary, or unnecessarily added that parameter variable.";

TEST_F(AnalyticsControllerTest, CreationRegistersBothConnectorsAndInitialisesThemInOrder) {
    auto* controller = CreateController();
    ASSERT_EQ(controller->Connectors().size(), 2u);
    EXPECT_EQ(controller->Connectors().at(SupportedAnalyticsTools::GameAnalytics)->ConnectorName(),
              "Game Analytics");
    EXPECT_EQ(controller->Connectors().at(SupportedAnalyticsTools::EngineAnalytics)->ConnectorName(),
              "Engine Analytics");
    // An ordinary object acts as the control: its destruction proves that the scene load really
    // cleared the world, which gives the controller's survival its meaning.
    auto* plain = world->Create("Plain");
    world->GetWorld().LoadScene("Next");
    EXPECT_TRUE(plain->IsDestroyed());
    EXPECT_FALSE(controller->IsDestroyed()) << "the controller survives scene loads";

    // Contains cannot show sequence, so the matching log entries are collected in the order they
    // were written; Engine Analytics has to come before Game Analytics.
    std::vector<std::string> order;
    for (const auto& entry : Logs().Entries())
        if (entry.message.find("initializing.") != std::string::npos)
            order.push_back(entry.message);
    // A fatal check, because the next lines index both elements.
    ASSERT_EQ(order.size(), 2u);
    EXPECT_NE(order[0].find("Connector for Engine Analytics initializing."), std::string::npos);
    EXPECT_NE(order[1].find("Connector for Game Analytics initializing."), std::string::npos);
    EXPECT_TRUE(Logs().Contains("[TavAnalyticsController] : Initializing the controller."));
    EXPECT_TRUE(Logs().Contains("[TavAnalyticsConnectorBase] : Game Analytics Connector listening..."));
    EXPECT_TRUE(Logs().Contains("Waiting for Game Master to initialize."));
}

TEST_F(AnalyticsControllerTest, EventsReachBothSdksAndGameAnalyticsWaitsForTheClient) {
    CreateController();
    // Both events are reported before the client is ready, one with parameters and one without, so
    // that a single run shows immediate delivery on one side and queueing on the other.
    TavAnalyticsController::Report("Early", std::nullopt, Json{{"a", 1}});
    TavAnalyticsController::Report("Second");

    // The engine's service gets everything at once, with all parameters.
    ASSERT_EQ(engineAnalytics->Events().size(), 2u);
    EXPECT_EQ(engineAnalytics->Events()[0].name, "Early");
    EXPECT_EQ(engineAnalytics->Events()[0].parameters, (Json{{"a", 1}}));
    // Leaving parameters out arrives as an absent optional, which stays distinct from an empty
    // dictionary.
    EXPECT_FALSE(engineAnalytics->Events()[1].parameters.has_value());
    EXPECT_TRUE(Logs().Contains("Trying to send custom event report with Early"));
    // GameAnalytics holds both until the client has initialised, then initialises the SDK first.
    EXPECT_TRUE(gameAnalytics->Calls().empty());

    client->CompleteInitialization();
    // The full call list is compared, so the user id must be set before Initialize, and both
    // queued events must follow in the order they were reported.
    EXPECT_EQ(gameAnalytics->Names(),
              (std::vector<std::string>{"SetCustomId", "Initialize", "NewDesignEvent", "NewDesignEvent"}));
    EXPECT_EQ(gameAnalytics->CustomId(), "4242");
    // Parameters are folded into the event name here: "Early" with a = 1 becomes "Early:a_1",
    // while "Second" has nothing to append.
    EXPECT_EQ(gameAnalytics->DesignEvents(), (std::vector<std::string>{"Early:a_1", "Second"}));
    // Report was given no value for "Early", and this has to be recorded as null instead of a
    // number such as 0.
    EXPECT_TRUE(gameAnalytics->Named("NewDesignEvent")[0].args["value"].is_null());
    EXPECT_TRUE(Logs().Contains("Game Master initialized. Initializing the SDK."));
    EXPECT_TRUE(Logs().Contains("Starting  to initialize the SDK"));
    EXPECT_TRUE(Logs().Contains("Initializing the GameAnalytics SDK"));

    // Once the SDK is set up nothing is queued any more: the event is there right after the call,
    // without a further step of the client.
    TavAnalyticsController::Report("Later");
    EXPECT_EQ(gameAnalytics->DesignEvents().back(), "Later");
    EXPECT_TRUE(Logs().Contains("Game Analytics sending New Design Event"));
}

TEST_F(AnalyticsControllerTest, DisabledEngineServiceStillLetsGameAnalyticsReceiveEvents) {
    // The service is switched off before the controller exists, so its connector meets the
    // disabled state during set-up. The client is already initialised, which lets GameAnalytics
    // receive "X" within the Report call.
    engineAnalytics->SetEnabled(false);
    client->CompleteInitialization();
    auto* controller = CreateController();
    TavAnalyticsController::Report("X");

    EXPECT_TRUE(engineAnalytics->Events().empty());
    // The connector that could not start stays in the map, and at() would throw if it had been
    // removed; its listening flag is what tells it apart.
    EXPECT_FALSE(controller->Connectors().at(SupportedAnalyticsTools::EngineAnalytics)->IsListening());
    EXPECT_TRUE(Logs().Contains(LogType::Error, "Engine Analytics service is disabled"));
    EXPECT_EQ(gameAnalytics->DesignEvents(), (std::vector<std::string>{"X"}));
}

TEST_F(AnalyticsControllerTest, ReportWithoutListeningConnectorsDoesNothing) {
    // No controller is created here. The static Report has nobody to hand the event to and does
    // not keep it, so completing the client afterwards releases nothing, not even an SDK set-up
    // call.
    TavAnalyticsController::Report("Nobody");
    client->CompleteInitialization();
    EXPECT_TRUE(engineAnalytics->Calls().empty());
    EXPECT_TRUE(gameAnalytics->Calls().empty());
}

// The mapping is a static function from event name and optional parameters to one string, so the
// cases need neither a controller nor an initialised client.
TEST_F(AnalyticsControllerTest, DesignEventIdentifiers) {
    struct Case {
        const char* name;
        std::optional<Json> parameters;
        std::string expected;
    };
    // Five keys against a limit of four: k5 has to disappear from the result without affecting the
    // others.
    Json five = Json::object();
    for (const char* key : {"k1", "k2", "k3", "k4", "k5"})
        five[key] = key;
    // The expected string follows insertion order; sorting by key would put AbTestGroup ahead of
    // AbTestId. Six entries go in and the first four are kept, so IsInitial and Count are lost and
    // the order of insertion decides what is reported.
    Json att = Json::object();
    att["AbTestId"] = 7;
    att["AbTestGroup"] = 2;
    att["Result"] = "Allow";
    att["AtStart"] = "True";
    att["IsInitial"] = "False";
    att["Count"] = 1;
    // A null value does not remove its key: "b" still takes up a level and is written as "b_" with
    // nothing after the underscore.
    Json withNone = Json::object();
    withNone["a"] = 1;
    withNone["b"] = nullptr;
    // One entry for each kind of value: text goes in without quotes, 33 as plain digits, true as
    // "True" with a capital letter, and 1.5 with its fraction.
    Json mixed = Json::object();
    mixed["TestKey1"] = "TestValue1";
    mixed["TestKey2"] = 33;
    mixed["flag"] = true;
    mixed["ratio"] = 1.5;
    const std::vector<Case> cases{
        {"no parameters", std::nullopt, "X"},
        {"empty parameters", Json::object(), "X"},
        {"a none value", withNone, "X:a_1:b_"},
        {"five parameters keep four", five, "X:k1_k1:k2_k2:k3_k3:k4_k4"},
        {"value kinds", mixed, "X:TestKey1_TestValue1:TestKey2_33:flag_True:ratio_1.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TavGameAnalyticsConnector::MapDictionaryToHierarchyString("X", c.parameters), c.expected)
            << c.name;
    EXPECT_EQ(TavGameAnalyticsConnector::MapDictionaryToHierarchyString("ATTCustomOverlay", att),
              "ATTCustomOverlay:AbTestId_7:AbTestGroup_2:Result_Allow:AtStart_True");
}

TEST_F(AnalyticsControllerTest, EmptyParametersAreLoggedButMissingOnesAreNot) {
    client->CompleteInitialization();
    CreateController();
    TavAnalyticsController::Report("X");
    // The log accumulates, so the absence of the warning has to be checked before the second
    // report writes it.
    EXPECT_FALSE(Logs().Contains(kEmptyParameters));
    TavAnalyticsController::Report("X", std::nullopt, Json::object());
    EXPECT_EQ(Logs().Count(LogType::Warning, kEmptyParameters), 1u);
    // Missing and empty parameters give the same identifier, the bare "X" without a trailing
    // colon.
    EXPECT_EQ(gameAnalytics->DesignEvents(), (std::vector<std::string>{"X", "X"}));
    // The engine's service gets the empty dictionary as it was given.
    EXPECT_EQ(engineAnalytics->Events()[1].parameters, Json::object());
}

TEST_F(AnalyticsControllerTest, FirstLevelCompletedIsReportedOnceAndStored) {
    client->CompleteInitialization();
    CreateController();
    TavAnalyticsController::ReportFirstLevelCompleted();
    // The second call must find the flag stored by the first and send nothing, which is why one
    // event is expected on both sides.
    TavAnalyticsController::ReportFirstLevelCompleted();
    EXPECT_EQ(gameAnalytics->DesignEvents(), (std::vector<std::string>{"FirstLevelCompleted"}));
    EXPECT_EQ(engineAnalytics->Events().size(), 1u);
    EXPECT_EQ(engine::DeviceSettings::GetInt("gmFirstLevelCompleted"), 1);
}

TEST_F(AnalyticsControllerTest, OlderFirstLevelKeyIsCarriedOverSoNothingIsReported) {
    // The old key is written before the controller is created, because creation is when it is
    // looked for and carried over. Its value of 0 turns into 1 under the new key, and this blocks
    // the later report.
    engine::DeviceSettings::SetInt("facebookFirstLevelCompleted", 0);  // its presence is what counts
    client->CompleteInitialization();
    CreateController();
    EXPECT_TRUE(Logs().Contains("Replacing facebook level completed key."));
    EXPECT_EQ(engine::DeviceSettings::GetInt("gmFirstLevelCompleted"), 1);
    TavAnalyticsController::ReportFirstLevelCompleted();
    EXPECT_TRUE(engineAnalytics->Events().empty());
    EXPECT_TRUE(gameAnalytics->DesignEvents().empty());
}

TEST_F(AnalyticsControllerTest, FirstOpenOnlyInTheFirstSessionAfterTheClientInitialises) {
    for (const bool firstSession : {true, false}) {
        SCOPED_TRACE(firstSession ? "first session" : "later session");
        // Each pass needs its own world and recorders, so the fixture is rebuilt by hand. The
        // framework's own SetUp and TearDown enclose the loop, which keeps the calls paired. The
        // session flag is set after SetUp and before the controller is created.
        TearDown();
        SetUp();
        client->isFirstSession = firstSession;
        CreateController();
        // Even in a first session creation alone sends nothing, not even to the engine's service,
        // which otherwise gets events at once: "FirstOpen" itself waits for the client.
        EXPECT_TRUE(engineAnalytics->Events().empty());
        client->CompleteInitialization();
        if (firstSession) {
            ASSERT_EQ(engineAnalytics->Events().size(), 1u);
            EXPECT_EQ(engineAnalytics->Events()[0].name, "FirstOpen");
            EXPECT_EQ(gameAnalytics->DesignEvents(), (std::vector<std::string>{"FirstOpen"}));
        } else {
            EXPECT_TRUE(engineAnalytics->Events().empty());
            EXPECT_TRUE(gameAnalytics->DesignEvents().empty());
        }
    }
}

// Actions held by the client run in the order they were handed over, and the controller hands over
// "FirstOpen" before the connector hands over its SDK set-up; events reported while the client
// opens must still reach GameAnalytics after the user id is set and the SDK is initialised.
TEST_F(AnalyticsControllerTest, EventsReportedAsTheClientOpensWaitForTheGameAnalyticsSdk) {
    client->isFirstSession = true;
    // Registered before the controller exists, this action is first in the client's queue. It
    // reports "ClientReady" at a moment when the connector is listening but its SDK set-up has not
    // run, so the connector has to hold the event.
    client->DoAfterInitialized([] { TavAnalyticsController::Report("ClientReady"); });
    CreateController();
    client->CompleteInitialization();
    EXPECT_EQ(gameAnalytics->Names(),
              (std::vector<std::string>{"SetCustomId", "Initialize", "NewDesignEvent", "NewDesignEvent"}));
    // "ClientReady" precedes "FirstOpen" because its action was handed over first; the set-up
    // calls still come before both.
    EXPECT_EQ(gameAnalytics->DesignEvents(), (std::vector<std::string>{"ClientReady", "FirstOpen"}));
    EXPECT_EQ(gameAnalytics->CustomId(), "4242");
}

TEST_F(AnalyticsControllerTest, HeldEventsOfADestroyedControllerAreDropped) {
    auto* controller = CreateController();
    TavAnalyticsController::Report("Held");
    // Destroying the controller must also disarm the action already waiting in the client.
    // Otherwise completing the client would set up the SDK and send "Held" on behalf of an object
    // that is gone.
    world->GetWorld().DestroyImmediate(controller->GetGameObject());
    client->CompleteInitialization();
    EXPECT_TRUE(gameAnalytics->Calls().empty());
    TavAnalyticsController::Report("After");
    // The one event is "Held", delivered to the engine's service before the destruction; "After"
    // finds no listener and adds nothing.
    EXPECT_EQ(engineAnalytics->Events().size(), 1u);
}

}  // namespace
}  // namespace TavloAnalytics::testing
