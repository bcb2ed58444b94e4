/*
 * Drives the service over real HTTP on both storage backends and compares its answers with what
 * its database holds afterwards. Most tests take the same path: Initialise registers a device and
 * yields the player id, Post sends a form joined together by With, and service->Database() shows
 * what was stored. A test that needs other options calls StartService, which puts a new service
 * behind `service`. The HTTP status and the ServerReturnCode in the body are separate results, so
 * many tests check both. The plain TEST cases at the end need no fixture and cover reading the
 * configuration, the in-process service and the making of keys.
 */
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/json/Json.h"
#include "engine/net/HttpClient.h"
#include "gm/service/GmService.h"
#include "gm/service/LocalService.h"
#include "gm/service/Schema.h"
#include "tests/gm/TestCertificates.h"
#include "tests/gm/service/ServiceTestFixture.h"

namespace gmservice {
namespace {

using engine::net::HttpClient;
using engine::net::HttpResponse;
using gmtest::Body;
using gmtest::Common;
using gmtest::FormFields;
using gmtest::With;
// GetParam() names the backend a case is running on. The schema test branches on it, because its
// old tables are written in SQLite's own dialect.
class GmServiceTest : public gmtest::ServiceTest {};
NOMFARE_ON_BOTH_BACKENDS(GmServiceTest);

TEST_P(GmServiceTest, InitializeGivesAStablePlayerPerDeviceAndTheConfiguredSettings) {
    const HttpResponse answer =
        Post("initialize", With(Common(), {{"deviceId", "device-a"}, {"advertiserId", "ad-1"}}));
    ASSERT_EQ(answer.status, 200) << answer.error;
    const engine::Json body = Body(answer);
    EXPECT_EQ(engine::JsonGetInt(body, "ServerReturnCode", -1), 0);
    const std::int64_t first = engine::JsonGetInt(body, "playerId");
    EXPECT_GT(first, 0);
    EXPECT_EQ(engine::JsonGetInt(body, "abTestId"), 7);
    // The group follows from the player id: player 5 falls into group 1, player 6 into group 0.
    EXPECT_EQ(engine::JsonGetInt(body, "abTestGroup"), first % 2);
    // Equality with a fixed second can hold only while the service under test runs on a pinned
    // clock.
    EXPECT_EQ(engine::JsonGetInt(body, "serverTime"), 1798761600);
    // Game settings and remote settings travel as JSON text inside strings.
    ASSERT_TRUE(body["gameSettings"].is_string());
    // Parsed a second time: the first parse of the answer yields only a string holding this JSON.
    // value() throws if that text is not JSON, which fails the test.
    EXPECT_EQ(engine::ParseJson(body["gameSettings"].get<std::string>()).value()["minClientVersion"], 1.5);
    // Compared as text, so spacing and the quotes around the 5 are part of what the client is
    // promised. The quality setting is likewise a string and not a number.
    EXPECT_EQ(body["settings"], R"({"idfaAuthorizationInterval":"5"})");
    EXPECT_EQ(body["qualitySetting"], "6");

    // The second request for the same device finds the first player again and raises its count,
    // hence initCount 2 below. Device-b gets a player of its own and leaves that count alone.
    EXPECT_EQ(Initialise("device-a"), first);
    const std::int64_t other = Initialise("device-b");
    EXPECT_GT(other, 0);
    EXPECT_NE(other, first);
    EXPECT_EQ(service->Database().FindPlayer(1001, first)->advertiserId, "ad-1");
    EXPECT_EQ(service->Database().FindPlayer(1001, first)->initCount, 2);
}

TEST_P(GmServiceTest, PlayersSurviveARestartOnTheSameDatabaseFile) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // file. A leftover from an earlier process with the same id is removed first; removing a file
    // that does not exist is no error.
    const auto file =
        std::filesystem::temp_directory_path() / ("nomfare-gm-service-" + std::to_string(::getpid()) + ".db");
    std::filesystem::remove(file);
    ServiceOptions options;
    options.databasePath = file.string();
    StartService(options);
    const std::int64_t first = Initialise("device-restart");
    // Same options, so the new service opens the file the first one wrote. The id can match only
    // if the device was read back from there.
    StartService(options);
    EXPECT_EQ(Initialise("device-restart"), first);
    // Stops the service before its files are deleted. The -wal and -shm names are the side files
    // SQLite keeps next to a database in write-ahead mode; where they do not exist the removal
    // does nothing.
    service.reset();
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(file.string() + suffix);
}

// Runs in three stages on one database: an old layout without a version is brought up to date, the
// stored version is then pushed one past the known one, and a further service must refuse to start
// on it.
TEST_P(GmServiceTest, TheSchemaIsVersionedAndANewerOneRefusesToStart) {
    const auto file =
        std::filesystem::temp_directory_path() / ("nomfare-gm-schema-" + std::to_string(::getpid()) + ".db");
    const auto removeFile = [&] {
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(file.string() + suffix);
    };
    removeFile();
    // The test opens `target` itself while the fixture's service is given the plain file path.
    // Both have to lead to the same database, or the version changed below would not be the one
    // the last service reads.
    const std::string target = SharedDatabase(file.string());
    if (GetParam() == gmtest::Backend::Sqlite) {
        // Records written before the schema had a version: the tables without the newer columns.
        std::string error;
        // Lives only inside this block, so the connection is closed before the service opens the
        // database to upgrade it.
        auto old = OpenSqlDatabase(target, 1, error);
        ASSERT_TRUE(old) << error;
        // Run one by one and in this order, as the INSERT needs the players table. The inserted
        // row names only the columns without a default; its id is assigned by AUTOINCREMENT and is
        // 1 in a new table.
        for (
            const char* sql :
            {"CREATE TABLE players (player_id INTEGER PRIMARY KEY AUTOINCREMENT, game_id INTEGER NOT NULL, "
             "device_id TEXT NOT NULL, ab_test_id INTEGER NOT NULL DEFAULT 0, ab_test_group INTEGER NOT NULL "
             "DEFAULT 0, advertiser_id TEXT NOT NULL DEFAULT '', created_at INTEGER NOT NULL, last_seen_at "
             "INTEGER NOT NULL, init_count INTEGER NOT NULL DEFAULT 0, UNIQUE (game_id, device_id))",
             "INSERT INTO players (game_id, device_id, created_at, last_seen_at) VALUES (1001, 'device-old', "
             "1, 1)",
             "CREATE TABLE progress (id INTEGER PRIMARY KEY AUTOINCREMENT, player_id INTEGER NOT NULL, "
             "step_name "
             "TEXT NOT NULL, step_count INTEGER NOT NULL, step_duration INTEGER NOT NULL, status INTEGER NOT "
             "NULL, received_at INTEGER NOT NULL)",
             "CREATE TABLE reports (id INTEGER PRIMARY KEY AUTOINCREMENT, game_id INTEGER NOT NULL, endpoint "
             "TEXT "
             "NOT NULL, player_id INTEGER NOT NULL DEFAULT 0, fields TEXT NOT NULL, received_at INTEGER NOT "
             "NULL)",
             "CREATE TABLE sessions (id INTEGER PRIMARY KEY AUTOINCREMENT, game_id INTEGER NOT NULL, "
             "player_id "
             "INTEGER NOT NULL, session_key TEXT NOT NULL, duration INTEGER NOT NULL, impression_text TEXT "
             "NOT "
             "NULL, times_received INTEGER NOT NULL DEFAULT 1, confirmations INTEGER NOT NULL DEFAULT 0, "
             "received_at INTEGER NOT NULL, UNIQUE (game_id, session_key))",
             "CREATE TABLE impressions (id INTEGER PRIMARY KEY AUTOINCREMENT, game_id INTEGER NOT NULL, "
             "player_id "
             "INTEGER NOT NULL, session_key TEXT NOT NULL, ad_group_type TEXT NOT NULL, ad_network TEXT NOT "
             "NULL, ad_unit_format TEXT NOT NULL, watch_count INTEGER NOT NULL, ad_revenue REAL NOT NULL)"}) {
            ASSERT_TRUE(old->Run(sql, {}, error)) << error;
        }
    }
    ServiceOptions options;
    options.databasePath = file.string();
    StartService(options);
    if (GetParam() == gmtest::Backend::Sqlite) {
        // The device seeded above must come back with the id it had before the upgrade.
        EXPECT_EQ(Initialise("device-old"), 1);
    }
    {
        // A connection of its own, closed at the end of the block. kSchemaVersion is found here on
        // the old SQLite file as well, so starting the service has recorded the version where
        // there was none.
        std::string error;
        auto database = OpenSqlDatabase(target, 1, error);
        ASSERT_TRUE(database) << error;
        EXPECT_EQ(SchemaVersion(*database), kSchemaVersion);
        ASSERT_TRUE(database->Run("UPDATE schema_version SET version = $1", {kSchemaVersion + 1}, error))
            << error;
    }
    // The running service lets go of the database before another one tries to open it.
    service.reset();
    ServiceOptions newerOptions;
    newerOptions.databasePath = target;
    // Built by hand because this start is meant to fail, and the test needs both the false result
    // and the error text.
    auto newer = std::make_unique<GmService>(newerOptions, gmtest::Config());
    std::string error;
    EXPECT_FALSE(newer->Start(error));
    // The message has to name both numbers. If the known version were 4, it would contain "schema
    // version 5, newer than version 4".
    EXPECT_NE(error.find(fmt::format("schema version {}, newer than version {}", kSchemaVersion + 1,
                                     kSchemaVersion)),
              std::string::npos)
        << error;
    EXPECT_EQ(error.find("password"), std::string::npos);
    // The refused service is destroyed before the files are removed, so that nothing still holds
    // them.
    newer.reset();
    removeFile();
}

// Uses the second configured game. What is not configured is left out of the answer altogether
// rather than sent as null or empty, and settings given as plain text pass through unchanged.
TEST_P(GmServiceTest, AGameWithoutSettingsOrWithTextSettingsAnswersThemAsConfigured) {
    const HttpResponse answer =
        Post("initialize", With(Common("test-secret-1002", "1002"), {{"deviceId", "device-a"}}));
    const engine::Json body = Body(answer);
    EXPECT_EQ(engine::JsonGetInt(body, "ServerReturnCode", -1), 0);
    EXPECT_FALSE(body.contains("gameSettings"));
    EXPECT_FALSE(body.contains("abTestId"));
    EXPECT_EQ(body["settings"], "not an object");
}

TEST_P(GmServiceTest, BadRequestsGetClearErrorAnswers) {
    // `status` is the HTTP status and `code` the ServerReturnCode in the body. `message` is only a
    // part of the error text, so the wording around it may change.
    struct Case {
        const char* name;
        std::string endpoint;
        FormFields fields;
        long status;
        int code;
        std::string message;
    };
    // Requests that are well formed but refused, for a wrong secret or an unknown player, answer
    // 200 and carry the reason in the code; malformed ones answer 400. The game id "1001 OR 1=1"
    // begins with a real id: read only up to the first space it would pass as 1001 and fail on the
    // secret instead, with another status and code. The last body is over 307,200 bytes, beyond
    // the default limit.
    const std::vector<Case> cases = {
        {"wrong secret", "initialize", With(Common("nope"), {{"deviceId", "d"}}), 200, NotAuthorised,
         "secret"},
        {"unknown game", "initialize", With(Common("test-secret-1001", "99"), {{"deviceId", "d"}}), 200,
         NotAuthorised, "secret"},
        {"game id not a number", "initialize", With(Common("x", "1001 OR 1=1"), {{"deviceId", "d"}}), 400,
         InvalidRequest, "gameId"},
        {"missing common field",
         "initialize",
         {{"gameId", "1001"}, {"deviceId", "d"}},
         400,
         InvalidRequest,
         "clientApiVersion"},
        {"missing device", "initialize", Common(), 400, InvalidRequest, "deviceId"},
        {"unknown player", "updatePlayerPushAttributes",
         With(Common(), {{"playerId", "424242"}, {"pushToken", "t"}}), 200, UnknownPlayer, "player"},
        {"player not a number", "payment", With(Common(), {{"playerId", "abc"}}), 400, InvalidRequest,
         "playerId"},
        {"unknown endpoint", "dropTables", Common(), 404, InvalidRequest, "unknown endpoint"},
        {"body too large", "initialize", With(Common(), {{"deviceId", std::string(300 * 1024, 'x')}}), 413,
         InvalidRequest, "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpResponse answer = Post(c.endpoint, c.fields);
        EXPECT_EQ(answer.status, c.status) << answer.error;
        const engine::Json body = Body(answer);
        EXPECT_EQ(engine::JsonGetInt(body, "ServerReturnCode", -1), c.code) << answer.body;
        EXPECT_NE(engine::JsonGetString(body, "error").find(c.message), std::string::npos) << answer.body;
    }
    // Several of the refused requests carried a device id, so this shows that the checks come
    // before a player is created.
    EXPECT_EQ(service->Database().PlayerCount(), 0);
}

TEST_P(GmServiceTest, OutsideTextIsStoredAsDataNeverRunAsSql) {
    // The quote and bracket would end a text value pasted into an INSERT and let the DROP run. The
    // checks below need the table to be there still, the text stored character for character, and
    // the same text to find the same player again.
    const std::string hostile = "x'); DROP TABLE players; --";
    const std::int64_t id = Initialise(hostile);
    ASSERT_GT(id, 0);
    EXPECT_EQ(service->Database().FindPlayer(1001, id)->deviceId, hostile);
    EXPECT_EQ(Initialise(hostile), id);
    EXPECT_EQ(service->Database().PlayerCount(), 1);
}

TEST_P(GmServiceTest, ProgressIsStoredStepByStepAndMalformedProgressIsRefused) {
    const std::int64_t player = Initialise("device-p");
    // Two steps that differ in every field, so that swapped columns or swapped rows would show up
    // in the checks below.
    const std::string progress = R"([{"stepName":"L001","stepCount":2,"stepDuration":31,"status":0},)"
                                 R"({"stepName":"GameStart","stepCount":1,"stepDuration":4,"status":1}])";
    HttpResponse answer =
        Post("updatePlayerProgress",
             With(Common(), {{"playerId", std::to_string(player)}, {"progress", progress}}));
    EXPECT_EQ(engine::JsonGetInt(Body(answer), "ServerReturnCode", -1), 0) << answer.body;
    const auto rows = service->Database().Progress(player);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].stepName, "L001");
    EXPECT_EQ(rows[0].stepCount, 2);
    EXPECT_EQ(rows[0].stepDuration, 31);
    EXPECT_EQ(rows[1].status, 1);

    // Three ways to be wrong: an object where the array belongs, a step that lacks its other
    // fields, and text that is not JSON.
    for (const char* bad : {R"({"ProgressList":[]})", "[{\"stepName\":\"L1\"}]", "not json"}) {
        answer = Post("updatePlayerProgress",
                      With(Common(), {{"playerId", std::to_string(player)}, {"progress", bad}}));
        EXPECT_EQ(answer.status, 400) << bad;
        EXPECT_EQ(engine::JsonGetInt(Body(answer), "ServerReturnCode", -1), InvalidRequest) << bad;
    }
    // Still the two rows from the accepted request, so the refused ones left nothing behind, not
    // even the step that did have a name.
    EXPECT_EQ(service->Database().Progress(player).size(), 2u);
}

TEST_P(GmServiceTest, EveryReportingEndpointStoresWhatItReceivedWithoutTheSecret) {
    const std::string player = std::to_string(Initialise("device-r"));
    // Each endpoint with the fields it is sent. The order matters, because the loop below checks
    // the last field of each list against what was stored.
    const std::vector<std::pair<std::string, FormFields>> reports = {
        {"updateSessionData", {{"playerId", player}, {"sessionData", "[]"}}},
        {"updateSessionDataSuccess", {{"keys", "a,b"}}},
        {"updateSession", {{"playerId", player}, {"duration", "30"}}},
        {"performance",
         {{"deviceModel", "m"},
          {"deviceOs", "o"},
          {"qualitySetting", "7"},
          {"initialFps", "50"},
          {"finalFps", "58"}}},
        {"payment",
         {{"playerId", player}, {"isSubscription", "0"}, {"receipt", "r"}, {"userInitiated", "1"}}},
        {"updatePlayerAppsFlyerAttributes", {{"playerId", player}, {"conversionData", "{}"}}},
        {"updatePlayerPushAttributes", {{"playerId", player}, {"pushToken", "tok"}}},
        {"updatePlayerAbTestAttributes", {{"playerId", player}, {"abTestId", "9"}, {"abTestGroup", "1"}}},
        {"updatePlayerAdvertiserId", {{"playerId", player}, {"advertiserId", "ad-9"}}},
    };
    // Nine reports plus initialize and updatePlayerProgress, which have tests of their own, make
    // up the full list of eleven. An endpoint added to the service fails here until it gets an
    // entry above.
    EXPECT_EQ(reports.size() + 2, GmService::Endpoints().size());
    for (const auto& [endpoint, fields] : reports) {
        SCOPED_TRACE(endpoint);
        const HttpResponse answer = Post(endpoint, With(Common(), fields));
        EXPECT_EQ(answer.status, 200) << answer.error;
        EXPECT_EQ(engine::JsonGetInt(Body(answer), "ServerReturnCode", -1), 0) << answer.body;
        const auto stored = service->Database().Reports(endpoint);
        // One request, one row: a report stored twice or filed under another endpoint's name fails
        // here.
        ASSERT_EQ(stored.size(), 1u);
        const engine::Json saved = engine::ParseJson(stored[0].fieldsJson).value();
        EXPECT_FALSE(saved.contains("secretKey"));
        // Values are kept as the text that was sent, so for payment this compares the string "1"
        // and not a number.
        EXPECT_EQ(saved[fields.back().first], fields.back().second);
    }
    // Two of the reports also change the player's own row: the text "9" arrives there as a number,
    // and the advertiser id takes its new value.
    const auto updated = service->Database().FindPlayer(1001, std::stoll(player));
    EXPECT_EQ(updated->abTestId, 9);
    EXPECT_EQ(updated->advertiserId, "ad-9");
}

TEST_P(GmServiceTest, FaultsChangeAnswersPerEndpointAndClearAfterTheirCount) {
    struct Case {
        // What the client should see for each kind: the HTTP status, whether the transfer itself
        // fails, and whether the body still parses. Malformed and truncated answers keep status
        // 200, so only parsing reveals them.
        FaultKind kind;
        long status;
        bool transportError;
        bool json;
    };
    const std::vector<Case> cases = {
        {FaultKind::Status, 503, false, true},     {FaultKind::Malformed, 200, false, false},
        {FaultKind::Truncated, 200, false, false}, {FaultKind::ReturnCode, 200, false, true},
        {FaultKind::Drop, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        Fault fault;
        fault.kind = c.kind;
        // Status and return code are filled in for all the kinds, yet only the matching kind uses
        // them: the malformed answer still comes with 200, not 503.
        fault.status = 503;
        fault.returnCode = 3;
        // Good for one request, which the Post below uses up. The Initialise at the end of the
        // loop then has to succeed without any clearing.
        fault.count = 1;
        service->Faults().Set("initialize", fault);
        const HttpResponse faulty = Post("initialize", With(Common(), {{"deviceId", "device-f"}}));
        EXPECT_EQ(faulty.status, c.status);
        // A dropped connection gives status 0 and a transport error. The other kinds are complete
        // HTTP exchanges, so their error text stays empty.
        EXPECT_EQ(!faulty.error.empty(), c.transportError) << faulty.error;
        EXPECT_EQ(engine::ParseJson(faulty.body).has_value(), c.json) << faulty.body;
        if (c.kind == FaultKind::ReturnCode) {
            EXPECT_EQ(faulty.body, R"({"ServerReturnCode":3})");
        }
        // Used up: the next request is answered normally.
        EXPECT_GT(Initialise("device-f"), 0);
    }
    // A fault on one endpoint leaves the others alone; "*" reaches them all.
    Fault down;
    down.kind = FaultKind::Status;
    down.status = 500;
    // Named for one endpoint, so the initialize that follows succeeds while this one answers 500.
    // Under "*" the same fault reaches initialize as well, until ClearAll takes it away.
    service->Faults().Set("updateSessionDataSuccess", down);
    EXPECT_GT(Initialise("device-f"), 0);
    EXPECT_EQ(Post("updateSessionDataSuccess", With(Common(), {{"keys", "k"}})).status, 500);
    service->Faults().Set("*", down);
    EXPECT_EQ(Post("initialize", With(Common(), {{"deviceId", "d"}})).status, 500);
    service->Faults().ClearAll();
    EXPECT_GT(Initialise("device-f"), 0);
}

TEST_P(GmServiceTest, ADelayedAnswerOutlastsAShortClientTimeout) {
    Fault slow;
    // No fault in the answer itself, only 1,500 ms of waiting before it. The client gives up after
    // 300 ms, so the answer always comes too late.
    slow.kind = FaultKind::None;
    slow.delayMs = 1500;
    slow.count = 1;
    service->Faults().Set("initialize", slow);
    HttpClient client;
    std::optional<HttpResponse> answer;
    engine::net::RequestOptions options;
    options.timeoutSeconds = 0.3;
    // Uses a client of its own because the timeout has to be set. The callback fills `answer`, and
    // the loop below must keep polling for the request to get on.
    client.PostForm(service->BaseUrl() + "/initialize", With(Common(), {{"deviceId", "d"}}), options,
                    [&](const HttpResponse& r) { answer = r; });
    // A bound for the test itself: if the timeout never fired, the loop would end after ten
    // seconds and the next assertion would fail instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!answer && std::chrono::steady_clock::now() < deadline) {
        client.Poll();
        client.WaitForActivity(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(answer.has_value());
    // Status 0 stands for no HTTP answer at all, so the reason has to be in the error text.
    EXPECT_EQ(answer->status, 0);
    EXPECT_NE(answer->error.find("timed out"), std::string::npos) << answer->error;
}

TEST_P(GmServiceTest, HttpsWithACertificateFromTheTrustedAuthorityOnly) {
    gmtest::TestCertificates certs;
    ASSERT_TRUE(certs.Ok());
    ServiceOptions options;
    options.tlsCertFile = certs.CertFile();
    options.tlsKeyFile = certs.KeyFile();
    StartService(options);
    // rfind with position 0 looks at the start of the text only, so this asks for the prefix and
    // leaves the port open.
    ASSERT_EQ(service->BaseUrl().rfind("https://127.0.0.1:", 0), 0u);

    // Must come before SetExtraCaFile, which is static and so holds for more than one client. The
    // certificate is turned down during the handshake, before the form is sent, and so the service
    // counts no request.
    HttpResponse untrusted = Post("initialize", With(Common(), {{"deviceId", "device-tls"}}));
    EXPECT_EQ(untrusted.status, 0);
    EXPECT_FALSE(untrusted.error.empty());
    EXPECT_EQ(service->RequestCount("initialize"), 0u);

    // The only change between the two attempts, so the success that follows is due to the added
    // authority.
    HttpClient::SetExtraCaFile(certs.CaFile());
    const HttpResponse trusted = Post("initialize", With(Common(), {{"deviceId", "device-tls"}}));
    EXPECT_EQ(trusted.status, 200) << trusted.error;
    EXPECT_GT(engine::JsonGetInt(Body(trusted), "playerId"), 0);
}

TEST(ServiceConfigTest, RejectsConfigurationsThatDoNotFit) {
    // Each text is paired with a fragment its error must contain, so a configuration refused for
    // some other reason fails too. The second entry is valid JSON nested 100 levels deep, which
    // leaves the limit of 64 as the cause, and the reported path is cut short instead of naming
    // all the levels.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{", "not valid JSON"},
        {R"({"games": )" + std::string(100, '[') + std::string(100, ']') + "}",
         "the configuration's field 'games[0][0][0]...' nests deeper than 64 levels"},
        {R"({"games": []})", "non-empty"},
        {R"({"games": [{"gameId": 0, "secretKey": "s"}]})", "gameId"},
        {R"({"games": [{"gameId": 5}]})", "secretKey"},
        {R"({"games": [{"gameId": 5, "secretKey": "s", "settings": 3}]})", "settings"},
        {R"({"games": [{"gameId": 5, "secretKey": "s"}, {"gameId": 5, "secretKey": "t"}]})", "twice"},
        {R"({"games": [{"gameId": 5, "secretKey": "s"}], "faults": {"initialize": {"kind": "explode"}}})",
         "explode"},
    };
    for (const auto& [text, reason] : cases) {
        // A new config and error for each case, so that no message left from an earlier one can
        // satisfy the search.
        ServiceConfig config;
        std::string error;
        EXPECT_FALSE(ServiceConfig::FromText(text, config, error)) << text;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
    ServiceConfig config;
    std::string error;
    // The counterpart to the refusals: the same shape with a known kind is accepted, and "*" is
    // kept as an ordinary key among the faults.
    ASSERT_TRUE(ServiceConfig::FromText(
        R"({"games": [{"gameId": 5, "secretKey": "s"}], "faults": {"*": {"kind": "drop", "count": 2}}})",
        config, error))
        << error;
    EXPECT_EQ(config.faults.at("*").kind, FaultKind::Drop);
    EXPECT_EQ(config.faults.at("*").count, 2);
}

// A shared file names no secret: the reader is given it, and a game's own secret stands.
TEST(ServiceConfigTest, GamesWithoutASecretKeyTakeTheOneGiven) {
    const char* text = R"({"games": [{"gameId": 5}, {"gameId": 6, "secretKey": "own"}]})";
    ServiceConfig config;
    std::string error;
    // With no key handed in, a game without its own is an error that names the game, here 5.
    EXPECT_FALSE(ServiceConfig::FromText(text, config, error));
    EXPECT_NE(error.find("game 5 has no \"secretKey\""), std::string::npos) << error;
    // The key handed in fills the gap in game 5 and does not replace the one game 6 brings along.
    ASSERT_TRUE(ServiceConfig::FromText(text, config, error, "given")) << error;
    EXPECT_EQ(config.games.at(5).secretKey, "given");
    EXPECT_EQ(config.games.at(6).secretKey, "own");
}

}  // namespace
}  // namespace gmservice

namespace gmservice {
namespace {

TEST(LocalServiceTest, ServesTheDeployedGameFromTheDataFolder) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("nomfare-gm-local-" + std::to_string(::getpid()));
    // Begins with an empty folder, so the database file found further down was made by this run.
    std::filesystem::remove_all(folder);
    ServiceConfig config;
    std::string error;
    ASSERT_TRUE(ConfigForGame(77, "dev-secret", R"({"trackProgress": true})", "", config, error)) << error;
    // Settings that are valid JSON but not an object are refused. The call takes the same `config`
    // as its output, so the good configuration is built again afterwards rather than relied on.
    EXPECT_FALSE(ConfigForGame(77, "dev-secret", "[1]", "", config, error));
    ASSERT_TRUE(ConfigForGame(77, "dev-secret", R"({"trackProgress": true})", "", config, error)) << error;
    {
        // Lives in a block of its own so that it is stopped, and its database closed, before the
        // folder is removed.
        auto service = StartLocalService(folder, config, error);
        ASSERT_TRUE(service) << error;
        // The scheme and the loopback address are fixed, while the port is left open by checking
        // the prefix only.
        EXPECT_EQ(service->BaseUrl().rfind("http://127.0.0.1:", 0), 0u);
        EXPECT_TRUE(std::filesystem::exists(folder / "gm-service.db"));
        // Goes straight to the database without HTTP, which shows that the file in the folder is
        // usable and that its tables exist.
        const auto player = service->Database().FindOrCreatePlayer(77, "dev-device", 0, 0, 1);
        ASSERT_TRUE(player.has_value());
    }
    std::filesystem::remove_all(folder);
}

// A key made for an in-process service is 128 random bits in hexadecimal, new every time.
TEST(LocalServiceTest, EachNewSecretKeyIsThirtyTwoFreshHexDigits) {
    const std::string first = NewSecretKey();
    const std::string second = NewSecretKey();
    for (const std::string& key : {first, second}) {
        // Each hexadecimal digit holds 4 bits, so 128 bits need 32 digits. A shorter key would
        // mean that leading zeros had been dropped.
        EXPECT_EQ(key.size(), 32u) << key;
        // Lower-case digits only; npos means that no other character was found.
        EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos) << key;
    }
    EXPECT_NE(first, second);
}

}  // namespace
}  // namespace gmservice
