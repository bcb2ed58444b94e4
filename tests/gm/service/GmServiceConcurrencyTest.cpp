// Two service instances that share nothing but their database, as two service processes do, with
// the same requests arriving at both at the same moment: what the database holds afterwards.

#include <unistd.h>

#include <filesystem>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include "tests/gm/service/ServiceTestFixture.h"

namespace gmservice {
namespace {

using gmtest::Common;
using gmtest::FormFields;
using gmtest::With;

// Starts two GmService instances in one process on a single shared database, fires identical
// requests at both simultaneously, then checks what was stored. AllAtOnce does the racing and
// returns status and body as text, which PlayerIdOf or a prefix check on "200" interprets. The
// tests then read the database through the instances directly, often through one chosen instance,
// since either must see what the other wrote. SetUp must have started both instances before a test
// sends anything.
class GmServiceConcurrencyTest : public gmtest::ServiceTest {
protected:
    void SetUp() override {
        gmtest::ServiceTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it is checked again
        // here before any instance is created.
        if (IsSkipped())
            return;
        // Process id plus fixture address keeps test processes running side by side from opening
        // each other's database file.
        _file = std::filesystem::temp_directory_path() /
                fmt::format("nomfare-gm-shared-{}-{}.db", ::getpid(), reinterpret_cast<std::uintptr_t>(this));
        ServiceOptions options;
        options.databasePath = SharedDatabase(_file.string());
        for (auto& instance : instances) {
            // Both instances get the same fixed clock, so stored times cannot differ between them
            // or between runs.
            options.now = [] { return std::int64_t{1798761600}; };
            instance = std::make_unique<GmService>(options, gmtest::Config());
            std::string error;
            // A failed start ends SetUp, and GoogleTest then skips the test body but still runs
            // TearDown.
            ASSERT_TRUE(instance->Start(error)) << error;
        }
    }
    void TearDown() override {
        // The instances go first, so the files are removed only after their users are destroyed.
        // After a skipped SetUp the pointers are null and reset does nothing.
        for (auto& instance : instances)
            instance.reset();
        // SQLite can leave -wal and -shm companions beside the main file. Removing a file that
        // does not exist is not an error.
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(_file.string() + suffix);
        gmtest::ServiceTest::TearDown();
    }

    // Sends `copies` of one request at once, alternating between the two instances; the answers'
    // bodies in order of sending.
    std::vector<std::string> AllAtOnce(const std::string& endpoint, const FormFields& fields, int copies) {
        std::string body;
        for (const auto& [name, value] : fields)
            body += (body.empty() ? "" : "&") + httplib::detail::encode_query_param(name) + "=" +
                    httplib::detail::encode_query_param(value);
        // Sized up front so that each thread writes only its own element: no lock is needed and
        // the vector never reallocates under a writer.
        std::vector<std::string> answers(static_cast<std::size_t>(copies));
        std::latch start(copies);
        std::vector<std::thread> threads;
        for (int i = 0; i < copies; ++i) {
            threads.emplace_back([&, i] {
                // Even copies go to instance 0 and odd ones to instance 1, so a single copy
                // reaches only instance 0.
                httplib::Client client("127.0.0.1", instances[static_cast<std::size_t>(i % 2)]->Port());
                client.set_read_timeout(30, 0);
                // Each thread builds its client first and then waits here; the last arrival
                // releases them all, which makes the requests overlap.
                start.arrive_and_wait();
                const auto answer = client.Post("/" + endpoint, body, "application/x-www-form-urlencoded");
                answers[static_cast<std::size_t>(i)] =
                    answer ? fmt::format("{} {}", answer->status, answer->body) : "no answer";
            });
        }
        // The threads hold references to locals of this function, so all must finish before it
        // returns.
        for (std::thread& thread : threads)
            thread.join();
        return answers;
    }

    std::unique_ptr<GmService> instances[2];

private:
    std::filesystem::path _file;
};
NOMFARE_ON_BOTH_BACKENDS(GmServiceConcurrencyTest);

// Splits an AllAtOnce answer at its first space: "200 {...}" gives status "200" and the JSON after
// it. Another status, or "no answer", yields 0.
std::int64_t PlayerIdOf(const std::string& answer) {
    const auto space = answer.find(' ');
    if (answer.substr(0, space) != "200")
        return 0;
    return engine::JsonGetInt(engine::ParseJson(answer.substr(space + 1)).value_or(engine::Json()),
                              "playerId");
}

TEST_P(GmServiceConcurrencyTest, OneDeviceInitialisingOnBothProcessesAtOnceGetsOnePlayerId) {
    constexpr int kCopies = 12;
    for (const char* device : {"device-race-1", "device-race-2", "device-race-3"}) {
        SCOPED_TRACE(device);
        const auto answers = AllAtOnce("initialize", With(Common(), {{"deviceId", device}}), kCopies);
        const std::int64_t first = PlayerIdOf(answers[0]);
        // Without this check, twelve failed requests would all yield 0 and pass the equality loop
        // below.
        ASSERT_GT(first, 0) << answers[0];
        for (const std::string& answer : answers)
            EXPECT_EQ(PlayerIdOf(answer), first) << answer;
        const auto player = instances[0]->Database().FindPlayer(1001, first);
        ASSERT_TRUE(player);
        EXPECT_EQ(player->deviceId, device);
        // All 12 requests must be counted on the one row, so an increment lost between the two
        // instances shows up here.
        EXPECT_EQ(player->initCount, kCopies);
        // The A/B group was assigned once, from the one id, and both processes answer it.
        EXPECT_EQ(player->abTestGroup, first % 2);
    }
    EXPECT_EQ(instances[1]->Database().PlayerCount(), 3);
}

TEST_P(GmServiceConcurrencyTest, ASliceSentToBothProcessesAtOnceCountsOnceWithItsImpressions) {
    const std::string player = std::to_string(
        PlayerIdOf(AllAtOnce("initialize", With(Common(), {{"deviceId", "device-slices"}}), 1).front()));
    // The "i" value is itself JSON held in a string, hence the inner escaping. The first slice
    // carries two impressions, the second none.
    const std::string sessionData =
        R"({"impressionDataList":[)"
        R"({"k":"s_100","d":30,"i":"{\"impressionDataList\":[{\"g\":\"a\",\"n\":\"net\",\"f\":\"Banner\",\"c\":1,\"r\":0.25},{\"g\":\"a\",\"n\":\"net\",\"f\":\"Interstitial\",\"c\":1,\"r\":0.5}]}"},)"
        R"({"k":"s_130","d":12,"i":"{}"}]})";
    constexpr int kCopies = 10;
    const auto answers = AllAtOnce(
        "updateSessionData", With(Common(), {{"playerId", player}, {"sessionData", sessionData}}), kCopies);
    for (const std::string& answer : answers)
        EXPECT_EQ(answer.substr(0, 3), "200") << answer;
    const auto sessions = instances[0]->Sessions().Sessions();
    ASSERT_EQ(sessions.size(), 2u);
    for (const auto& session : sessions)
        EXPECT_EQ(session.timesReceived, kCopies) << session.key;
    // 30 + 12 = 42 seconds; adding the duration on every one of the ten receipts would give 420.
    EXPECT_EQ(instances[1]->Sessions().TotalDuration(std::stoll(player)), 42);
    const auto impressions = instances[1]->Sessions().Impressions();
    ASSERT_EQ(impressions.size(), 2u);
    // The sum does not depend on row order, and 0.25 + 0.5 is exact in binary.
    EXPECT_DOUBLE_EQ(impressions[0].adRevenue + impressions[1].adRevenue, 0.75);

    // Confirmations land in the database, whichever process took them.
    AllAtOnce("updateSessionDataSuccess", With(Common(), {{"keys", "s_100,s_130"}}), 4);
    // Unlike durations, confirmations add up: four requests naming both keys leave 4 on each
    // slice.
    for (const auto& session : instances[0]->Sessions().Sessions())
        EXPECT_EQ(session.confirmations, 4) << session.key;
}

TEST_P(GmServiceConcurrencyTest, APaymentReportedToBothProcessesAtOnceIsStoredOncePerReceipt) {
    const std::string player = std::to_string(
        PlayerIdOf(AllAtOnce("initialize", With(Common(), {{"deviceId", "device-pay"}}), 1).front()));
    // AllAtOnce joins its threads before returning, so every copy of receipt-1 is answered or has
    // failed before receipt-2 is sent.
    for (const char* receipt : {"receipt-1", "receipt-2"}) {
        const auto answers = AllAtOnce("payment",
                                       With(Common(), {{"playerId", player},
                                                       {"isSubscription", "0"},
                                                       {"receipt", receipt},
                                                       {"userInitiated", "1"}}),
                                       8);
        for (const std::string& answer : answers)
            EXPECT_EQ(answer.substr(0, 3), "200") << answer;
    }
    const auto payments = instances[0]->Database().Reports("payment");
    // Sixteen requests must leave two rows, one per receipt. The assertion also guards the
    // indexing below.
    ASSERT_EQ(payments.size(), 2u);
    EXPECT_EQ(payments[0].key, "receipt-1");
    EXPECT_EQ(payments[1].key, "receipt-2");
}

}  // namespace
}  // namespace gmservice
