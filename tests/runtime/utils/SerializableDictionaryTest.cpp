/*
 * Tests a hash dictionary that is saved as two parallel arrays, m_keys and m_values. Before
 * saving, the entries are copied into the arrays; after loading, arrays of equal length replace
 * the contents and are then dropped, while unmatched ones change nothing. The JSON tests expect
 * the same rules when reading text, and value hooks translate between stored and live types. Hash
 * order is not fixed, so the checks sort the entries or compare against the dictionary's own
 * enumeration.
 */
#include "runtime/utils/SerializableDictionary.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/log/Log.h"

namespace {

using Json = nlohmann::ordered_json;
using TavloUtils::SerializableDictionary;
using TavloUtils::SerializableDictionaryBase;

// The numbers are part of the saved form: keys are written to JSON as integers, so Follow appears
// as 1.
enum class Slot { Start = 0, Follow = 1, Area = 2 };

// Named dictionaries are empty subclasses, as the scene data declares them.
class SlotNames : public SerializableDictionary<Slot, std::string> {};
class Scores : public SerializableDictionary<std::string, int> {};

// A dictionary whose stored values differ from its live values, to show the value hooks at work.
class TextStoredScores : public SerializableDictionaryBase<std::string, int, std::string> {
protected:
    void SetValue(std::vector<std::string>& storage, std::size_t index, const int& value) const override {
        storage[index] = "#" + std::to_string(value);
    }
    // Undoes SetValue by cutting off the one-character prefix and parsing the rest, so "#42" gives
    // 42. The two hooks must change together.
    int GetValue(const std::vector<std::string>& storage, std::size_t index) const override {
        return std::stoi(storage[index].substr(1));
    }
};

// Sorts a copy of the entries by key, so that comparisons do not depend on hash order.
std::vector<std::pair<std::string, int>> SortedPairs(const Scores& scores) {
    std::vector<std::pair<std::string, int>> pairs(scores.begin(), scores.end());
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

TEST(SerializableDictionaryTest, BehavesAsAHashDictionary) {
    Scores scores;
    EXPECT_EQ(scores.Count(), 0u);
    scores.Add("a", 1);
    scores.Add({"b", 2});
    // Add refuses a key that is already there and leaves its value at 1; Set, used below,
    // overwrites or inserts.
    EXPECT_THROW(scores.Add("a", 9), std::invalid_argument);
    EXPECT_EQ(scores["a"], 1);
    // Unlike std::unordered_map, the index operator throws for an unknown key and does not insert
    // a default entry.
    EXPECT_THROW(static_cast<void>(scores["missing"]), std::out_of_range);
    EXPECT_THROW(static_cast<void>(scores.At("missing")), std::out_of_range);

    scores.Set("a", 5);
    scores.Set("c", 3);
    // At gives a reference to the stored value, so the 3 becomes 4 in place.
    scores.At("c") += 1;
    EXPECT_EQ(SortedPairs(scores), (std::vector<std::pair<std::string, int>>{{"a", 5}, {"b", 2}, {"c", 4}}));

    int value = -1;
    EXPECT_TRUE(scores.TryGetValue("b", value));
    EXPECT_EQ(value, 2);
    EXPECT_FALSE(scores.TryGetValue("z", value));
    // A failed lookup still writes to the output: the 2 from the previous call is replaced by the
    // default value.
    EXPECT_EQ(value, 0);

    EXPECT_TRUE(scores.ContainsKey("b"));
    EXPECT_TRUE(scores.Contains({"b", 2}));
    EXPECT_FALSE(scores.Contains({"b", 3}));
    // Removing a pair needs both key and value to match. Since "b" holds 2, this removes nothing;
    // removing by key ignores the value.
    EXPECT_FALSE(scores.Remove(Scores::Pair{"b", 3}));
    EXPECT_TRUE(scores.Remove(Scores::Pair{"b", 2}));
    EXPECT_FALSE(scores.ContainsKey("b"));
    EXPECT_TRUE(scores.Remove("c"));
    EXPECT_FALSE(scores.Remove("c"));
    EXPECT_EQ(scores.Count(), 1u);
    EXPECT_FALSE(scores.IsReadOnly());
    EXPECT_FALSE(scores.IsSynchronized());
    EXPECT_EQ(&scores.SyncRoot(), &scores);

    scores.Clear();
    EXPECT_EQ(scores.Count(), 0u);
    EXPECT_EQ(scores.begin(), scores.end());
}

TEST(SerializableDictionaryTest, KeysValuesAndCopyToFollowEnumerationOrder) {
    Scores scores;
    for (int i = 0; i < 20; ++i)
        scores.Add("k" + std::to_string(i), i * 10);
    auto keys = scores.Keys();
    auto values = scores.Values();
    ASSERT_EQ(keys.size(), 20u);
    ASSERT_EQ(values.size(), 20u);
    // Position i in both lists belongs to the same entry, which is what makes parallel arrays
    // usable for saving.
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(scores[keys[i]], values[i]);

    std::vector<std::pair<std::string, int>> target(22);
    scores.CopyTo(target, 2);
    EXPECT_EQ(target[0], (std::pair<std::string, int>{}));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(target[i + 2].first, keys[i]);
        EXPECT_EQ(target[i + 2].second, values[i]);
    }
    // Twenty entries from index 2 fill the 22 slots exactly. From index 3 only 19 slots remain,
    // too few for the entries, while index 23 lies beyond the end and is reported differently.
    EXPECT_THROW(scores.CopyTo(target, 3), std::invalid_argument);
    EXPECT_THROW(scores.CopyTo(target, 23), std::out_of_range);
}

TEST(SerializableDictionaryTest, BeforeSerializeFillsAlignedArrays) {
    Scores scores;
    scores.Add("x", 1);
    scores.Add("y", 2);
    scores.Add("z", 3);
    scores.OnBeforeSerialize();
    ASSERT_TRUE(scores.m_keys && scores.m_values);
    ASSERT_EQ(scores.m_keys->size(), 3u);
    ASSERT_EQ(scores.m_values->size(), 3u);
    EXPECT_EQ(*scores.m_keys, scores.Keys());
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ((*scores.m_values)[i], scores[(*scores.m_keys)[i]]);
    // Filling the arrays copies the entries, so the dictionary stays usable after a save.
    EXPECT_EQ(scores.Count(), 3u);

    Scores empty;
    empty.OnBeforeSerialize();
    // An empty dictionary yields arrays that are set but empty, which loading treats differently
    // from arrays that are not set.
    ASSERT_TRUE(empty.m_keys && empty.m_values);
    EXPECT_TRUE(empty.m_keys->empty());
    EXPECT_TRUE(empty.m_values->empty());
}

TEST(SerializableDictionaryTest, AfterDeserializeKeepsLastOfRepeatedKeysAndDropsArrays) {
    Scores scores;
    // This entry must be gone after the load, which shows that contents are replaced and not
    // merged.
    scores.Add("old", 7);
    scores.m_keys = std::vector<std::string>{"a", "b", "a"};
    scores.m_values = std::vector<int>{1, 2, 3};
    scores.OnAfterDeserialize();
    EXPECT_EQ(SortedPairs(scores), (std::vector<std::pair<std::string, int>>{{"a", 3}, {"b", 2}}));
    EXPECT_FALSE(scores.m_keys.has_value());
    EXPECT_FALSE(scores.m_values.has_value());
}

TEST(SerializableDictionaryTest, AfterDeserializeIgnoresUnmatchedOrMissingArrays) {
    Scores scores;
    scores.Add("kept", 1);

    // Two keys cannot be paired with three values, so the whole load is ignored: nothing is taken
    // over, and the arrays stay as they were.
    scores.m_keys = std::vector<std::string>{"a", "b"};
    scores.m_values = std::vector<int>{1, 2, 3};
    scores.OnAfterDeserialize();
    EXPECT_EQ(SortedPairs(scores), (std::vector<std::pair<std::string, int>>{{"kept", 1}}));
    ASSERT_TRUE(scores.m_keys && scores.m_values);
    EXPECT_EQ(scores.m_keys->size(), 2u);
    EXPECT_EQ(scores.m_values->size(), 3u);

    // Keys without values are treated like unequal lengths, and so is having neither array, as
    // with the fresh dictionary below.
    scores.m_values.reset();
    scores.OnAfterDeserialize();
    EXPECT_EQ(SortedPairs(scores), (std::vector<std::pair<std::string, int>>{{"kept", 1}}));
    EXPECT_EQ(scores.m_keys->size(), 2u);

    Scores fresh;
    fresh.OnAfterDeserialize();
    EXPECT_EQ(fresh.Count(), 0u);
}

TEST(SerializableDictionaryTest, ValueHooksTranslateStoredValues) {
    TextStoredScores scores;
    scores.Add("p", 42);
    scores.OnBeforeSerialize();
    EXPECT_EQ(*scores.m_values, std::vector<std::string>{"#42"});

    // The conversion goes through the hooks, so the text holds "#42" and not the number 42;
    // reading it back turns it into 42 again.
    Json json = scores;
    EXPECT_EQ(json.dump(), R"({"m_keys":["p"],"m_values":["#42"]})");

    TextStoredScores loaded;
    json.get_to(loaded);
    EXPECT_EQ(loaded["p"], 42);
}

TEST(SerializableDictionaryJsonTest, WritesExactlyTheTwoArrays) {
    Json empty = Scores{};
    EXPECT_EQ(empty.dump(), R"({"m_keys":[],"m_values":[]})");

    SlotNames names;
    names.Add(Slot::Follow, "follow");
    Json json = names;
    EXPECT_EQ(json.dump(), R"({"m_keys":[1],"m_values":["follow"]})");
    // Writing does not disturb the object itself.
    EXPECT_FALSE(names.m_keys.has_value());
}

TEST(SerializableDictionaryJsonTest, RoundTripsThroughText) {
    Scores scores;
    for (int i = 0; i < 8; ++i)
        scores.Add("level" + std::to_string(i), i * i);
    const std::string text = Json(scores).dump();
    auto loaded = Json::parse(text).get<Scores>();
    EXPECT_EQ(SortedPairs(loaded), SortedPairs(scores));
    EXPECT_FALSE(loaded.m_keys.has_value());

    SlotNames names;
    names.Add(Slot::Start, "start");
    names.Add(Slot::Area, "area");
    // Uses the default json type, which sorts object members, where the other tests use the
    // ordered one; the conversion has to work with both.
    auto namesBack = nlohmann::json::parse(nlohmann::json(names).dump()).get<SlotNames>();
    EXPECT_EQ(namesBack[Slot::Start], "start");
    EXPECT_EQ(namesBack[Slot::Area], "area");
    EXPECT_EQ(namesBack.Count(), 2u);
}

TEST(SerializableDictionaryJsonTest, ReadingFollowsTheAfterLoadRules) {
    struct Case {
        const char* text;
        std::vector<std::pair<std::string, int>> contents;
        bool arraysKept;
    };
    // Empty arrays match in length, so they count as a real load and clear the "kept" entry, while
    // a missing array leaves it in place.
    const Case cases[] = {
        {R"({"m_keys":["a","b","a"],"m_values":[1,2,3]})", {{"a", 3}, {"b", 2}}, false},
        {R"({"m_keys":["a","b"],"m_values":[1,2,3]})", {{"kept", 1}}, true},
        {R"({"m_keys":["a"]})", {{"kept", 1}}, true},
        {R"({"m_keys":[],"m_values":[]})", {}, false},
    };
    for (const auto& c : cases) {
        Scores scores;
        scores.Add("kept", 1);
        Json::parse(c.text).get_to(scores);
        EXPECT_EQ(SortedPairs(scores), c.contents) << c.text;
        EXPECT_EQ(scores.m_keys.has_value(), c.arraysKept) << c.text;
    }
}

TEST(SerializableDictionaryJsonTest, MalformedTextIsLoggedAndChangesNothing) {
    auto sink = std::make_shared<engine::CaptureSink>();
    // The log settings are shared by the whole process, so the old one is remembered here and put
    // back at the end.
    const bool terminal = engine::Log::TerminalEnabled();
    engine::Log::SetTerminalEnabled(false);
    engine::Log::AddSink(sink);
    // The texts fail for different reasons: numbers as keys, an array at the top level, and a
    // string where an int is needed. Each must log one error without throwing and leave the old
    // entry alone.
    for (const char* text :
         {R"({"m_keys":[1,2],"m_values":[1,2]})", R"([1,2])", R"({"m_keys":["a"],"m_values":["x"]})"}) {
        sink->Clear();
        Scores scores;
        scores.Add("kept", 1);
        Json::parse(text).get_to(scores);
        EXPECT_EQ(SortedPairs(scores), (std::vector<std::pair<std::string, int>>{{"kept", 1}})) << text;
        EXPECT_EQ(sink->Count(engine::LogType::Error, "SerializableDictionary"), 1u) << text;
    }
    engine::Log::RemoveSink(sink);
    engine::Log::SetTerminalEnabled(terminal);
}

}  // namespace
