/*
 * Exercises the static settings facade and the data folder its database is opened in. Both keep
 * state for the whole process, so the fixture resets them after each test and ScopedEnv puts
 * changed environment variables back. A test either hands the facade a store of its own with
 * UseStore, or chooses a folder and calls Reset so that the next access opens the database there.
 */
#include "engine/storage/DeviceSettings.h"

#include <stdlib.h>

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/storage/DataFolder.h"
#include "tests/engine/storage/TempFolder.h"

namespace engine {
namespace {

using engine::testing::TempFolder;

// Sets an environment variable for one scope and puts the old value back afterwards.
class ScopedEnv {
public:
    // The old value is copied before the variable changes, since setenv may invalidate the pointer
    // getenv returned. A null `value` unsets the variable for the scope.
    ScopedEnv(const char* name, const char* value) : _name(name) {
        if (const char* old = ::getenv(name))
            _old = old;
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (_old) {
            ::setenv(_name.c_str(), _old->c_str(), 1);
        } else {
            ::unsetenv(_name.c_str());
        }
    }

private:
    std::string _name;
    // Empty when the variable was not set at all, which differs from being set to "": the
    // destructor then unsets it again.
    std::optional<std::string> _old;
};

class DeviceSettingsTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so both resets happen while the temporary
    // folder still exists.
    void TearDown() override {
        DeviceSettings::Reset();
        DataFolder::Reset();
    }
    TempFolder folder;
};

TEST_F(DeviceSettingsTest, FacadeWorksOnTheStoreInUse) {
    auto store = std::make_shared<SettingsStore>();
    DeviceSettings::UseStore(store);
    DeviceSettings::SetInt("i", 3);
    DeviceSettings::SetFloat("f", 0.5f);
    DeviceSettings::SetString("s", "v");
    EXPECT_EQ(store->GetInt("i"), 3);
    EXPECT_EQ(DeviceSettings::GetFloat("f"), 0.5f);
    EXPECT_EQ(DeviceSettings::GetString("s"), "v");
    // "s" holds text, so reading it as an int gives the caller's default, 11.
    EXPECT_EQ(DeviceSettings::GetInt("s", 11), 11);
    EXPECT_TRUE(DeviceSettings::HasKey("i"));
    DeviceSettings::DeleteKey("i");
    EXPECT_FALSE(store->HasKey("i"));
    DeviceSettings::DeleteAll();
    EXPECT_FALSE(store->HasKey("s"));
    EXPECT_TRUE(DeviceSettings::Save());
    EXPECT_EQ(DeviceSettings::Store(), store);
}

TEST_F(DeviceSettingsTest, FirstUseOpensTheDataFolderDatabaseAndResetReopensIt) {
    DataFolder::Set(folder.Path() / "data");
    // Drops any store already in use, so the SetString below has to open one in the folder just
    // set.
    DeviceSettings::Reset();
    DeviceSettings::SetString("gmDeviceId", "device-1");
    ASSERT_TRUE(DeviceSettings::Save());
    EXPECT_EQ(DeviceSettings::Store()->Path(), folder.Path() / "data" / "settings.db");
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "data" / "settings.db"));

    // An empty store in memory hides the database. After the Reset below, "device-1" can only come
    // from the file.
    DeviceSettings::UseStore(std::make_shared<SettingsStore>());
    EXPECT_FALSE(DeviceSettings::HasKey("gmDeviceId"));
    DeviceSettings::Reset();
    EXPECT_EQ(DeviceSettings::GetString("gmDeviceId"), "device-1");
}

TEST_F(DeviceSettingsTest, DataFolderDefaultsFollowTheUsersEnvironment) {
    const std::string root = folder.Path().string();
    {
        ScopedEnv data("XDG_DATA_HOME", (root + "/xdg").c_str());
        EXPECT_EQ(DataFolder::Get(), folder.Path() / "xdg" / "nomfare");
        EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "xdg" / "nomfare"));
    }
    {
        ScopedEnv data("XDG_DATA_HOME", nullptr);
        ScopedEnv home("HOME", (root + "/home").c_str());
        // There is no Reset since the Get above, so the default must be worked out from the
        // environment again, not remembered.
        EXPECT_EQ(DataFolder::Get(), folder.Path() / "home" / ".local" / "share" / "nomfare");
        EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "home" / ".local" / "share" / "nomfare"));
    }
    {
        // A relative value is not a valid data home and is ignored.
        ScopedEnv data("XDG_DATA_HOME", "relative/place");
        ScopedEnv home("HOME", (root + "/home").c_str());
        EXPECT_EQ(DataFolder::DefaultFolder(), folder.Path() / "home" / ".local" / "share" / "nomfare");
    }
    ScopedEnv data("XDG_DATA_HOME", (root + "/xdg").c_str());
    // A folder set explicitly wins over the environment until Reset.
    DataFolder::Set(folder.Path() / "chosen");
    EXPECT_EQ(DataFolder::Get(), folder.Path() / "chosen");
    DataFolder::Reset();
    EXPECT_EQ(DataFolder::Get(), folder.Path() / "xdg" / "nomfare");
}

}  // namespace
}  // namespace engine
