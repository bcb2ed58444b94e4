/*
 * Checks how device facts are derived from raw system texts and how the device identifier is
 * created and kept. The language, distribution and model functions take their text as arguments,
 * so fixed samples cover them without depending on the machine; one test queries the running
 * system. The identifier tests swap the store behind DeviceSettings, which is shared static state,
 * and the fixture resets it after each test.
 */
#include "engine/device/DeviceInfo.h"

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/storage/DeviceSettings.h"
#include "engine/storage/SettingsStore.h"
#include "tests/engine/storage/TempFolder.h"

namespace {

using engine::DeviceInfo;
using engine::DeviceSettings;
using engine::SettingsStore;

TEST(DeviceInfoLanguage, LocaleTextsGiveEnglishNames) {
    // The language code decides, in either letter case, and encoding or modifier suffixes are
    // ignored. Chinese also needs the script or region: CN and Hans give simplified, TW and Hant
    // traditional, and a bare zh stays plain Chinese.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"en_US.UTF-8", "English"},
        {"de_DE.UTF-8@euro", "German"},
        {"pt-BR", "Portuguese"},
        {"FR_fr", "French"},
        {"nb_NO.UTF-8", "Norwegian"},
        {"zh_CN.UTF-8", "ChineseSimplified"},
        {"zh_TW.Big5", "ChineseTraditional"},
        {"zh-Hant-HK", "ChineseTraditional"},
        {"zh-Hans", "ChineseSimplified"},
        {"zh", "Chinese"},
        {"C", "English"},
        {"C.UTF-8", "English"},
        {"POSIX", "English"},
        {"", "English"},
        {"xx_YY", "Unknown"},
        {"tlh", "Unknown"},
    };
    for (const auto& [locale, name] : cases)
        EXPECT_EQ(DeviceInfo::LanguageNameFromLocale(locale), name) << locale;
}

TEST(DeviceInfoOs, DistributionNameFromReleaseFile) {
    // PRETTY_NAME wins when present; otherwise NAME and VERSION are joined, or NAME stands alone.
    EXPECT_EQ(DeviceInfo::DistributionName(
                  "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                  "VERSION_ID=\"12\"\n"),
              "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(DeviceInfo::DistributionName("NAME=Fedora\nVERSION='39 (Workstation)'\n"),
              "Fedora 39 (Workstation)");
    EXPECT_EQ(DeviceInfo::DistributionName("# comment=x\nPRETTY_NAME=\"Say \\\"hi\\\" OS\"\n"),
              "Say \"hi\" OS");
    EXPECT_EQ(DeviceInfo::DistributionName("NAME=Alpine\n"), "Alpine");
    EXPECT_EQ(DeviceInfo::DistributionName(""), "");
    EXPECT_EQ(DeviceInfo::DistributionName("no equals sign here"), "");
}

TEST(DeviceInfoOs, RunningSystemIsDescribed) {
    const std::string os = DeviceInfo::OperatingSystem();
    EXPECT_NE(os.find("Linux"), std::string::npos) << os;
    EXPECT_FALSE(DeviceInfo::DeviceModel().empty());
}

TEST(DeviceInfoModel, FirmwareNamesThenBoardThenArchitecture) {
    // Trailing newlines are trimmed, and the maker is not repeated when the product name already
    // begins with it.
    EXPECT_EQ(DeviceInfo::ModelName("LENOVO\n", "20HRCTO1WW\n", "", "x86_64"), "LENOVO 20HRCTO1WW");
    EXPECT_EQ(DeviceInfo::ModelName("Dell Inc.", "Dell Inc. XPS 13", "", "x86_64"), "Dell Inc. XPS 13");
    EXPECT_EQ(DeviceInfo::ModelName("", "Latitude 5420", "", "x86_64"), "Latitude 5420");
    // The explicit length 31 keeps the NUL after the 30 visible characters, which a plain literal
    // would lose; ModelName has to strip it.
    EXPECT_EQ(DeviceInfo::ModelName("", "", std::string("Raspberry Pi 4 Model B Rev 1.4\0", 31), "aarch64"),
              "Raspberry Pi 4 Model B Rev 1.4");
    EXPECT_EQ(DeviceInfo::ModelName("", " ", "", "aarch64"), "aarch64");
    EXPECT_EQ(DeviceInfo::ModelName("", "", "", ""), "Unknown");
}

class DeviceIdentifier : public ::testing::Test {
protected:
    // Runs before _folder is destroyed, so the shared settings are reset while the database folder
    // still exists, and the next test does not inherit the store.
    void TearDown() override { DeviceSettings::Reset(); }
    std::shared_ptr<SettingsStore> OpenStore() {
        return std::make_shared<SettingsStore>(_folder.Path() / "settings.db");
    }
    engine::testing::TempFolder _folder;
};

TEST_F(DeviceIdentifier, MadeOnceAndKeptAcrossRuns) {
    DeviceSettings::UseStore(OpenStore());
    const std::string first = DeviceInfo::DeviceUniqueIdentifier();
    ASSERT_EQ(first.size(), 32u);
    for (char c : first)
        EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c)) &&
                    !std::isupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(DeviceInfo::DeviceUniqueIdentifier(), first);
    EXPECT_EQ(DeviceSettings::GetString(DeviceInfo::IdentifierKey), first);

    // A later run opens the same database and finds the same identifier.
    DeviceSettings::Reset();
    DeviceSettings::UseStore(OpenStore());
    EXPECT_EQ(DeviceInfo::DeviceUniqueIdentifier(), first);
}

TEST_F(DeviceIdentifier, EachInstallationGetsItsOwn) {
    DeviceSettings::UseStore(std::make_shared<SettingsStore>());
    const std::string first = DeviceInfo::DeviceUniqueIdentifier();
    DeviceSettings::UseStore(std::make_shared<SettingsStore>());
    EXPECT_NE(DeviceInfo::DeviceUniqueIdentifier(), first);
}

TEST_F(DeviceIdentifier, StoredValueIsNeverReplaced) {
    auto store = std::make_shared<SettingsStore>();
    // Not 32 hex digits, yet returned as it stands: a stored value is not held to the format of
    // new ones.
    store->SetString(DeviceInfo::IdentifierKey, "kept-from-an-older-version");
    DeviceSettings::UseStore(store);
    EXPECT_EQ(DeviceInfo::DeviceUniqueIdentifier(), "kept-from-an-older-version");
}

}  // namespace
