/*
 * Fixes the JSON text of the impression list and of the queue of session slices, in both
 * directions. A slice holds its impressions as text that is already serialised, so writing the
 * queue escapes that text and reading the records takes a second parse. The cases compare whole
 * texts byte for byte, check the queue's own writer against the JSON library, and sort empty forms
 * from unreadable ones.
 */
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gm/reporting/ImpressionData.h"
#include "gm/reporting/SentSessionData.h"

namespace TavloGM::Models::UpdateSession {
namespace {

TEST(SessionModelsTest, RecordsWriteTheirOneLetterMembersInDeclarationOrder) {
    ImpressionDataContainer impressions;
    // Members left unset are still written, as empty strings and a revenue of 0.0.
    ImpressionData banner;
    banner.SetAdNetwork("NaN");
    banner.SetWatchCount(2);
    impressions.impressionDataList.push_back(banner);
    // The revenue 0.125 has an exact binary form, so neither the text nor the value read back
    // depends on rounding.
    ImpressionData video{"bidding", "NetworkA", "REWARDED", 1, 0.125};
    impressions.impressionDataList.push_back(video);
    const std::string text = impressions.ToJsonText();
    EXPECT_EQ(text, R"({"impressionDataList":[{"g":"","n":"NaN","f":"","c":2,"r":0.0},)"
                    R"({"g":"bidding","n":"NetworkA","f":"REWARDED","c":1,"r":0.125}]})");

    SentSessionDataContainer queue;
    queue.SentImpressionDataList().push_back({"123456_1765990000", 30, text});
    queue.SentImpressionDataList().push_back({"123456_1765990030", 5, "{}"});
    const std::string queued = queue.ToJsonText();
    // The first 66 characters end just inside the embedded text, which shows its quotes being
    // escaped.
    EXPECT_EQ(queued.substr(0, 66), R"({"impressionDataList":[{"k":"123456_1765990000","d":30,"i":"{\"imp)");
    EXPECT_NE(queued.find(R"({"k":"123456_1765990030","d":5,"i":"{}"})"), std::string::npos);

    // Read back as written.
    const auto back = SentSessionDataContainer::FromJsonText(queued);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->impressionDataList.size(), 2u);
    EXPECT_EQ(back->impressionDataList[0].ImpressionData(), text);
    // The inner text is parsed on its own here, after the outer parse has removed the escapes.
    const auto inner = ImpressionDataContainer::FromJsonText(back->impressionDataList[0].i);
    ASSERT_TRUE(inner.has_value());
    EXPECT_EQ(inner->impressionDataList[1].AdUnitFormat(), "REWARDED");
    EXPECT_DOUBLE_EQ(inner->impressionDataList[1].AdRevenue(), 0.125);
}

// The queue is written without building a document; its text is byte for byte what the JSON
// library writes, for every kind of character a key or an impression text may hold.
TEST(SessionModelsTest, TheQueueIsWrittenAsTheJsonLibraryWritesIt) {
    // Built one character at a time because the first is a zero byte, which would end a string
    // literal's text.
    std::string controls;
    for (int c = 0; c < 0x20; ++c)
        controls += static_cast<char>(c);
    controls += "\x7f";
    // The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int before
    // the sign is applied.
    const std::vector<std::vector<SentSessionData>> cases = {
        {},
        {{"123456_1765990000", 30, "{}"}},
        {{"", 0, ""}, {"k", -7, R"({"impressionDataList":[{"n":"a\\b","f":"x\"y"}]})"}},
        {{"1_2", 2147483647, controls}, {"3_4", -2147483647 - 1, "tab\there\r\n"}},
        {{"caf\xc3\xa9", 1, "{}"}},             // beyond ASCII
        {{"1_2", 1, "broken \xff\xfe utf-8"}},  // beyond ASCII and not even UTF-8
    };
    std::string reused;
    for (std::size_t n = 0; n < cases.size(); ++n) {
        SentSessionDataContainer queue;
        queue.impressionDataList = cases[n];
        const std::string expected = engine::DumpJson(engine::Json(queue));
        EXPECT_EQ(queue.ToJsonText(), expected) << "case " << n;
        // The same buffer serves all the cases, and a shorter text follows a longer one, so
        // leftovers from an earlier case would show.
        queue.WriteJsonText(reused);
        EXPECT_EQ(reused, expected) << "case " << n << ", into a used buffer";
    }
}

TEST(SessionModelsTest, TheEmptyFormReadsAsEmptyAndOtherTextAsNothing) {
    // A missing list reads as an empty one, although the writer puts the empty list out in full.
    for (const char* empty : {"{}", R"({"impressionDataList":[]})"}) {
        const auto queue = SentSessionDataContainer::FromJsonText(empty);
        ASSERT_TRUE(queue.has_value()) << empty;
        EXPECT_TRUE(queue->impressionDataList.empty());
    }
    EXPECT_EQ(SentSessionDataContainer().ToJsonText(), R"({"impressionDataList":[]})");
    // Valid JSON of the wrong shape, such as a number in place of the list, is refused like broken
    // text, through an empty result.
    for (const char* bad :
         {"", "[]", "not json", R"({"impressionDataList":3})", R"({"impressionDataList":[1]})"}) {
        EXPECT_FALSE(SentSessionDataContainer::FromJsonText(bad).has_value()) << bad;
        EXPECT_FALSE(ImpressionDataContainer::FromJsonText(bad).has_value()) << bad;
    }
}

}  // namespace
}  // namespace TavloGM::Models::UpdateSession
