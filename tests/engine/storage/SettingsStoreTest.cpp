/*
 * Pins down how a settings store keeps typed values by key. The parameterised tests run once on a
 * store in memory and once on a store in a file, which SetUp picks from the bool parameter, so the
 * two cannot drift apart. The remaining tests need a path of their own: one closes and reopens a
 * database, the other gives a location where no file can be made and expects a working store in
 * memory.
 */
#include "engine/storage/SettingsStore.h"

#include <climits>
#include <cmath>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "tests/engine/storage/TempFolder.h"

namespace engine {
namespace {

using engine::testing::TempFolder;

// Every behaviour must hold alike for a store in memory and one in a file.
class SettingsStoreTypes : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        store = GetParam() ? std::make_unique<SettingsStore>(folder.Path() / "settings.db")
                           : std::make_unique<SettingsStore>();
        // A file store that had fallen back to memory would pass the tests below, and the File run
        // would merely repeat the Memory run.
        ASSERT_EQ(store->IsInMemory(), !GetParam());
    }
    // Declared before `store`, so it is destroyed after it: the database is closed before its
    // folder is removed.
    TempFolder folder;
    std::unique_ptr<SettingsStore> store;
};

TEST_P(SettingsStoreTypes, ValuesRoundTripWithTheirType) {
    // The length is given because a string built from the bare literal would stop at the NUL and
    // hold just "a".
    const std::string withNul("a\0b", 3);
    store->SetInt("min", INT_MIN);
    store->SetInt("max", INT_MAX);
    store->SetFloat("tenth", 0.1f);
    // Close to the largest float, about 3.403e38, so any loss of range on the way would show.
    store->SetFloat("big", 3.4e38f);
    store->SetString("text", "caf\xc3\xa9 \xe2\x82\xac");
    store->SetString("nul", withNul);
    store->SetString("empty", "");

    EXPECT_EQ(store->GetInt("min"), INT_MIN);
    EXPECT_EQ(store->GetInt("max"), INT_MAX);
    // Exact comparison is right here: a float widened to double and narrowed again is unchanged.
    EXPECT_EQ(store->GetFloat("tenth"), 0.1f);
    EXPECT_EQ(store->GetFloat("big"), 3.4e38f);
    EXPECT_EQ(store->GetString("text"), "caf\xc3\xa9 \xe2\x82\xac");
    EXPECT_EQ(store->GetString("nul"), withNul);
    // The default differs from the stored value, so an empty string is told apart from a missing
    // key.
    EXPECT_EQ(store->GetString("empty", "fallback"), "");
    EXPECT_TRUE(store->HasKey("empty"));
}

TEST_P(SettingsStoreTypes, ReadingAsAnotherTypeOrMissingGivesTheDefault) {
    store->SetInt("i", 7);
    store->SetFloat("f", 2.5f);
    store->SetString("s", "12");

    // Numbers are not converted between types: the int 7 does not read as 7.0f, nor 2.5f as 2.
    EXPECT_EQ(store->GetFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(store->GetString("i", "d"), "d");
    EXPECT_EQ(store->GetInt("f", -1), -1);
    EXPECT_EQ(store->GetString("f", "d"), "d");
    // Text is not parsed either, so "12" does not read as 12.
    EXPECT_EQ(store->GetInt("s", -1), -1);
    EXPECT_EQ(store->GetFloat("s", -1.0f), -1.0f);

    EXPECT_FALSE(store->HasKey("missing"));
    EXPECT_EQ(store->GetInt("missing"), 0);
    EXPECT_EQ(store->GetFloat("missing"), 0.0f);
    EXPECT_EQ(store->GetString("missing"), "");
    EXPECT_EQ(store->GetInt("missing", 42), 42);
}

TEST_P(SettingsStoreTypes, SettingAKeyReplacesItsValueAndType) {
    store->SetInt("k", 1);
    store->SetInt("k", 2);
    EXPECT_EQ(store->GetInt("k"), 2);
    // The key must not keep its int beside the text: one key holds one value of one type.
    store->SetString("k", "now text");
    EXPECT_EQ(store->GetInt("k", -1), -1);
    EXPECT_EQ(store->GetString("k"), "now text");
    store->SetFloat("k", 1.5f);
    EXPECT_EQ(store->GetString("k", "d"), "d");
    EXPECT_EQ(store->GetFloat("k"), 1.5f);
}

TEST_P(SettingsStoreTypes, NanAndInfinityFloatsAreKept) {
    // SQLite stores a NaN bound as a double as NULL, so a file store has to treat it specially to
    // bring it back.
    store->SetFloat("nan", std::nanf(""));
    store->SetFloat("inf", INFINITY);
    // NaN is unequal even to itself, hence isnan. The default of 1.0f would expose a value that
    // was lost.
    EXPECT_TRUE(std::isnan(store->GetFloat("nan", 1.0f)));
    EXPECT_EQ(store->GetFloat("inf"), INFINITY);
    EXPECT_EQ(store->GetInt("nan", 5), 5);
}

TEST_P(SettingsStoreTypes, DeleteKeyAndDeleteAll) {
    store->SetInt("a", 1);
    store->SetString("b", "x");
    store->SetFloat("c", 1.0f);
    store->DeleteKey("a");
    // Deleting a key that was never set must leave the others alone.
    store->DeleteKey("never-set");
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_EQ(store->GetInt("a", 9), 9);
    EXPECT_TRUE(store->HasKey("b"));
    store->DeleteAll();
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_FALSE(store->HasKey("c"));
    store->SetInt("a", 3);
    EXPECT_EQ(store->GetInt("a"), 3);
}

TEST_P(SettingsStoreTypes, KeysAreDataNotSql) {
    // Pasted into a statement, this key would close the quoted text after `k` and then drop the
    // table.
    const std::string hostile = "k'); DROP TABLE settings; --";
    store->SetInt("other", 5);
    store->SetString(hostile, "v");
    EXPECT_EQ(store->GetString(hostile), "v");
    EXPECT_FALSE(store->HasKey("k"));
    // As a LIKE pattern, "%" would match every key, and the next one would make a pasted condition
    // true for every row. "other" must outlive both.
    store->DeleteKey("%");
    store->DeleteKey("' OR 1=1 --");
    EXPECT_EQ(store->GetInt("other"), 5);
    EXPECT_TRUE(store->HasKey(hostile));
    EXPECT_TRUE(store->Save());
}

INSTANTIATE_TEST_SUITE_P(MemoryAndFile, SettingsStoreTypes, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

TEST(SettingsStoreFile, ValuesSurviveClosingAndReopening) {
    TempFolder folder;
    // "nested" does not exist yet, so the store has to create the folder before the database.
    const auto path = folder.Path() / "nested" / "settings.db";
    {
        SettingsStore store(path);
        store.SetInt("level", 12);
        store.SetFloat("volume", 0.75f);
        store.SetString("name", "Blue Otter");
        store.SetInt("gone", 1);
        store.DeleteKey("gone");
        EXPECT_TRUE(store.Save());
    }
    SettingsStore reopened(path);
    EXPECT_FALSE(reopened.IsInMemory());
    EXPECT_EQ(reopened.GetInt("level"), 12);
    EXPECT_EQ(reopened.GetFloat("volume"), 0.75f);
    EXPECT_EQ(reopened.GetString("name"), "Blue Otter");
    EXPECT_FALSE(reopened.HasKey("gone"));
}

TEST(SettingsStoreFile, AnUnusableLocationFallsBackToMemoryWithAnError) {
    TempFolder folder;
    const auto blocker = folder.Path() / "not-a-folder";
    // A plain file cannot hold a folder or a database below it, whatever the user's rights. The
    // temporary stream closes the file at the end of the statement.
    std::ofstream(blocker) << "plain file";
    auto capture = std::make_shared<CaptureSink>();
    Log::AddSink(capture);
    // The sink is attached for the constructor alone, so the fallback must be decided and reported
    // there, not at the first write.
    SettingsStore store(blocker / "settings.db");
    Log::RemoveSink(capture);

    EXPECT_TRUE(store.IsInMemory());
    EXPECT_TRUE(capture->Contains(LogType::Error, "kept in memory"));
    store.SetInt("k", 4);
    EXPECT_EQ(store.GetInt("k"), 4);
    // Save succeeds on a store in memory too, so true does not prove that anything is on disk.
    EXPECT_TRUE(store.Save());
}

}  // namespace
}  // namespace engine
