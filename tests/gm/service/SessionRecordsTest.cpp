/*
 * Feeds session slices to SessionRecords and reads them back through its queries. Together the
 * tests fix the rules of the store: a slice is identified by game and key, a repeat is counted
 * instead of added, a request is stored whole or not at all, and records in a file are there after
 * reopening.
 */
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "gm/service/SessionRecords.h"

namespace gmservice {
namespace {

// Durations 30 and 5. The "i" value is JSON text inside a JSON string, hence the escaped quotes;
// the first slice carries one impression and the second none.
constexpr const char* kTwoSlices =
    R"({"impressionDataList":[{"k":"9_100","d":30,"i":"{\"impressionDataList\":[{\"g\":\"\",\"n\":\"NaN\",\"f\":\"\",\"c\":2,\"r\":0.0}]}"},)"
    R"({"k":"9_130","d":5,"i":"{}"}]})";

TEST(SessionRecordsTest, SlicesAreKeptOncePerKeyWithTheirImpressions) {
    SessionRecords records;
    std::string error;
    ASSERT_TRUE(records.Open("", error)) << error;
    ASSERT_EQ(records.AddSessionData(1, 9, kTwoSlices, 100, error), SessionRecords::Result::Stored) << error;
    ASSERT_EQ(records.AddSessionData(1, 9, kTwoSlices, 101, error), SessionRecords::Result::Stored) << error;
    const auto sessions = records.Sessions();
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0].key, "9_100");
    EXPECT_EQ(sessions[0].timesReceived, 2);
    // 30 + 5 = 35, although the request came twice: the repeat raised timesReceived and left the
    // duration alone.
    EXPECT_EQ(records.TotalDuration(9), 35);
    const auto impressions = records.Impressions();
    ASSERT_EQ(impressions.size(), 1u);
    EXPECT_EQ(impressions[0].adNetwork, "NaN");
    EXPECT_EQ(impressions[0].watchCount, 2);
    // The same key in another game is another slice.
    ASSERT_EQ(records.AddSessionData(2, 9, kTwoSlices, 102, error), SessionRecords::Result::Stored);
    EXPECT_EQ(records.Sessions().size(), 4u);

    ASSERT_EQ(records.Confirm(1, "9_100,9_130", 103, error), SessionRecords::Result::Stored);
    ASSERT_EQ(records.Confirm(1, "9_130,unknown", 104, error), SessionRecords::Result::Stored);
    // Across the two calls 9_100 is confirmed once and 9_130 twice; the unknown key does not make
    // its call fail. Index 2 belongs to game 2, which these calls for game 1 must not touch.
    EXPECT_EQ(records.Sessions()[0].confirmations, 1);
    EXPECT_EQ(records.Sessions()[1].confirmations, 2);
    EXPECT_EQ(records.Sessions()[2].confirmations, 0);
    // A list with separators but no key counts as invalid.
    EXPECT_EQ(records.Confirm(1, ",", 105, error), SessionRecords::Result::Invalid);
}

TEST(SessionRecordsTest, ARequestWithOneBadSliceStoresNone) {
    SessionRecords records;
    std::string error;
    ASSERT_TRUE(records.Open("", error));
    // The third case puts a valid slice before one with an empty key, so the empty store at the
    // end also shows that the good slice was not kept.
    for (const char* bad : {
             "not json",
             R"({"impressionDataList":{}})",
             R"({"impressionDataList":[{"k":"9_1","d":3,"i":"{}"},{"k":"","d":3,"i":"{}"}]})",
             R"({"impressionDataList":[{"k":"9_1","d":-3,"i":"{}"}]})",
             R"({"impressionDataList":[{"k":"9_1","d":"3","i":"{}"}]})",
             R"({"impressionDataList":[{"k":"9_1","d":3,"i":"nope"}]})",
             R"({"impressionDataList":[{"k":"9_1","d":3}]})",
         }) {
        error.clear();
        EXPECT_EQ(records.AddSessionData(1, 9, bad, 100, error), SessionRecords::Result::Invalid) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    EXPECT_TRUE(records.Sessions().empty());
    // A request without the list is valid and stores nothing, unlike one whose list has the wrong
    // type.
    EXPECT_EQ(records.AddSessionData(1, 9, "{}", 100, error), SessionRecords::Result::Stored);
    EXPECT_TRUE(records.Sessions().empty());
}

TEST(SessionRecordsTest, RecordsInAFileOutliveTheService) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("session-records-" + std::to_string(::getpid()) + ".db");
    std::filesystem::remove(file);
    std::string error;
    {
        // The inner scope destroys the first store before the file is opened again, so the total
        // has to come from disk.
        SessionRecords records;
        ASSERT_TRUE(records.Open(file.string(), error)) << error;
        ASSERT_EQ(records.AddSessionData(1, 9, kTwoSlices, 100, error), SessionRecords::Result::Stored);
    }
    SessionRecords reopened;
    ASSERT_TRUE(reopened.Open(file.string(), error)) << error;
    EXPECT_EQ(reopened.TotalDuration(9), 35);
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace gmservice
