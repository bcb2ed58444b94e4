/*
 * Checks that settings in a file outlive a process that ends without cleaning up, and that a
 * database which cannot be used is set aside and replaced. The durability tests save and close a
 * store, let a forked child change it and end abruptly, then reopen the file in the parent. The
 * damage tests put something unusable at the database path, open a store on it and share one check
 * for a working new store, a single moved file and the logged errors.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/log/Log.h"
#include "engine/storage/SettingsStore.h"
#include "tests/engine/storage/TempFolder.h"

namespace engine {
namespace {

using engine::testing::TempFolder;

enum class Ending { Exit, Kill };

// Runs `write` in a child process that then ends abruptly, without running any destructor.
// Returns the wait status of the child.
template <typename Write>
int RunInChild(Ending ending, Write&& write) {
    const pid_t child = ::fork();
    if (child == 0) {
        // The child must not return from this function, or a second copy of the test run would
        // carry on from here. Both endings stop it on the spot.
        write();
        if (ending == Ending::Kill)
            ::raise(SIGKILL);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // This is the raw wait status, so callers unpack it with the WIFEXITED and WIFSIGNALED
    // families of macros.
    return status;
}

struct AbruptEnd {
    const char* name;
    Ending ending;
    bool save;
};

class SettingsSurviveAbruptEnd : public ::testing::TestWithParam<AbruptEnd> {};

TEST_P(SettingsSurviveAbruptEnd, WrittenValuesAreThereAfterReopening) {
    TempFolder folder;
    const auto path = folder.Path() / "settings.db";
    {
        // Closed before the fork, because an SQLite connection must not be carried into a child
        // process.
        SettingsStore before(path);
        before.SetInt("kept", 1);
        before.SetString("overwritten", "old");
        ASSERT_TRUE(before.Save());
    }
    const AbruptEnd end = GetParam();
    const int status = RunInChild(end.ending, [&] {
        // Leaked on purpose: the child ends as a killed game would, with its store still open.
        auto* store = new SettingsStore(path);
        store->SetInt("coins", 1234);
        store->SetFloat("speed", 4.25f);
        store->SetString("overwritten", "new");
        store->DeleteKey("kept");
        // A failed Save shows up in the parent for either ending: code 3 is not the 0 expected of
        // an exit, and an exit is not the expected signal.
        if (end.save && !store->Save())
            ::_exit(3);
    });
    if (end.ending == Ending::Kill) {
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_EQ(WTERMSIG(status), SIGKILL);
    } else {
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
    }

    // The changes cover an insert, an overwrite ("old" to "new") and a delete of a value the
    // parent had saved, so a lost delete would bring "kept" back.
    SettingsStore after(path);
    EXPECT_EQ(after.GetInt("coins"), 1234);
    EXPECT_EQ(after.GetFloat("speed"), 4.25f);
    EXPECT_EQ(after.GetString("overwritten"), "new");
    EXPECT_FALSE(after.HasKey("kept"));
}

// Each Set is committed when it returns, so even unsaved values outlive a killed process.
INSTANTIATE_TEST_SUITE_P(Endings, SettingsSurviveAbruptEnd,
                         ::testing::Values(AbruptEnd{"SavedThenExit", Ending::Exit, true},
                                           AbruptEnd{"SavedThenKilled", Ending::Kill, true},
                                           AbruptEnd{"UnsavedThenKilled", Ending::Kill, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Lists the databases moved aside in `folder`. SQLite's -wal and -shm companions are left out, so
// one damaged database counts once even if they were moved with it.
std::vector<std::filesystem::path> MovedAside(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        if (name.rfind("settings.db.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos) {
            found.push_back(entry.path());
        }
    }
    return found;
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DamagedDatabase : public ::testing::Test {
protected:
    // The sink is attached before the test body runs, so it also hears what a store logs while it
    // is being constructed.
    void SetUp() override { Log::AddSink(capture); }
    void TearDown() override { Log::RemoveSink(capture); }

    // Expects `store` to have just been opened on `path`, with the captured messages coming from
    // that opening alone.
    void ExpectFreshStoreAndOneMovedAside(SettingsStore& store) {
        EXPECT_FALSE(store.IsInMemory());
        EXPECT_FALSE(store.HasKey("anything"));
        store.SetInt("after", 8);
        EXPECT_TRUE(store.Save());
        // A second store reads the file while the first is still open, so the value must have
        // reached the database and not just the first store's memory.
        EXPECT_EQ(SettingsStore(path).GetInt("after"), 8);
        EXPECT_EQ(MovedAside(folder.Path()).size(), 1u);
        EXPECT_TRUE(capture->Contains(LogType::Error, "is damaged"));
        EXPECT_TRUE(capture->Contains(LogType::Error, "moved to"));
    }

    TempFolder folder;
    // Built from `folder`, which must stay declared above it because members are initialised in
    // order of declaration.
    std::filesystem::path path = folder.Path() / "settings.db";
    std::shared_ptr<CaptureSink> capture = std::make_shared<CaptureSink>();
};

TEST_F(DamagedDatabase, GarbageFileIsMovedAsideAndReplaced) {
    std::string garbage;
    // A fixed pattern, the same on every run: it starts 7, 138, 18, so the file lacks the text
    // every SQLite database begins with.
    for (int i = 0; i < 8192; ++i)
        garbage.push_back(static_cast<char>((i * 131 + 7) % 251));
    std::ofstream(path, std::ios::binary) << garbage;

    SettingsStore store(path);
    ExpectFreshStoreAndOneMovedAside(store);
    // The bytes must be unchanged: the damaged file is moved, not rewritten, so its content can
    // still be examined.
    EXPECT_EQ(ReadAll(MovedAside(folder.Path()).front()), garbage);
}

TEST_F(DamagedDatabase, TruncatedDatabaseIsMovedAsideAndReplaced) {
    {
        SettingsStore store(path);
        // The values alone come to 200 * 100 = 20,000 bytes, so the cut to 1,024 below is certain
        // to lose part of the table.
        for (int i = 0; i < 200; ++i)
            store.SetString("key" + std::to_string(i), std::string(100, 'x'));
        ASSERT_TRUE(store.Save());
    }
    // Keep the valid header but cut the pages the schema points at.
    std::filesystem::resize_file(path, 1024);
    // A leftover write-ahead log could supply the missing pages again. Removing a file that is not
    // there is no error.
    std::filesystem::remove(path.string() + "-wal");

    SettingsStore store(path);
    ExpectFreshStoreAndOneMovedAside(store);
}

TEST_F(DamagedDatabase, UnopenablePathIsMovedAsideAndReplaced) {
    // A folder where the database file should be cannot be opened, even by a privileged user.
    std::filesystem::create_directories(path / "inside");

    SettingsStore store(path);
    ExpectFreshStoreAndOneMovedAside(store);
    // The folder is moved with its content, not emptied or deleted.
    EXPECT_TRUE(std::filesystem::is_directory(MovedAside(folder.Path()).front() / "inside"));
}

// A database whose settings table is laid out otherwise can be neither read nor written: it is
// treated like a damaged one, so later runs save again.
TEST_F(DamagedDatabase, TableThatDoesNotFitIsMovedAsideAndReplaced) {
    // The first layout lacks `value`, the second lacks `key`, and the third has both names but no
    // primary key, so looking at column names alone would not reject it.
    for (const char* table :
         {"CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, data)",
          "CREATE TABLE settings (name TEXT, value)", "CREATE TABLE settings (key TEXT, value)"}) {
        SCOPED_TRACE(table);
        // Each round starts with an empty folder; otherwise the second would find two databases
        // moved aside where the check wants one.
        std::filesystem::remove_all(folder.Path());
        std::filesystem::create_directories(folder.Path());
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.string().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, table, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        // Messages from the round before would otherwise satisfy this round's checks.
        capture->Clear();

        SettingsStore store(path);
        ExpectFreshStoreAndOneMovedAside(store);
        EXPECT_FALSE(capture->Contains(LogType::Error, "kept in memory"));
    }
}

}  // namespace
}  // namespace engine
