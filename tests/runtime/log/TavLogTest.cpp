/*
 * Verifies the logger's message format, its mapping of levels to engine channels and its two
 * filters, the per-logger threshold and the global debug switch. A fixture attaches a capturing
 * sink to the engine log, and the tests read back what arrived there. The switch is static and
 * shared by all loggers, so the fixture turns it on for each test and off again afterwards.
 */
#include "runtime/log/TavLog.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log/Log.h"

namespace {

using engine::LogEntry;
using engine::LogType;
using TavloLog::DebugLevels;
using TavloLog::TavLog;

// Reaches the levels that have no public operation, as an extension of the logger would.
class ExtendedLog : public TavLog {
public:
    using TavLog::TavLog;
    // The level is given per call and is separate from the logger's own threshold.
    void Emit(std::string_view text, DebugLevels level, std::string_view prefix = "") const {
        ShowLog(text, level, prefix);
    }
};

class TavLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The terminal setting is global, so its old value is kept and put back in TearDown.
        _terminalWas = engine::Log::TerminalEnabled();
        engine::Log::SetTerminalEnabled(false);
        engine::Log::AddSink(_sink);
        TavLog::IsDebugModeOn = true;
    }
    void TearDown() override {
        // The switch must go back to off, because the test of its starting value runs without this
        // fixture and may come later in the same process.
        TavLog::IsDebugModeOn = false;
        engine::Log::RemoveSink(_sink);
        engine::Log::SetTerminalEnabled(_terminalWas);
    }
    std::vector<LogEntry> Entries() const { return _sink->Entries(); }

    // Held by shared pointer so that the same sink can be registered, read and removed again.
    std::shared_ptr<engine::CaptureSink> _sink = std::make_shared<engine::CaptureSink>();
    bool _terminalWas = true;
};

TEST(TavLogSwitch, DebugModeIsOffAtStart) {
    EXPECT_FALSE(TavLog::IsDebugModeOn);
}

// The stored form includes the brackets and a trailing space, so it can be put straight in front
// of a message. An empty name gives no brackets at all.
TEST(TavLogName, ComponentNameIsBracketedOrEmpty) {
    TavLog named("PopupManager", DebugLevels::Info);
    EXPECT_EQ(named.ComponentName(), "[PopupManager] ");
    TavLog unnamed("", DebugLevels::Info);
    EXPECT_EQ(unnamed.ComponentName(), "");
    named.SetComponentName("Other");
    EXPECT_EQ(named.ComponentName(), "[Other] ");
    named.SetComponentName("");
    EXPECT_EQ(named.ComponentName(), "");
}

TEST_F(TavLogTest, MessageShapes) {
    struct Case {
        const char* name;
        const char* prefix;
        const char* text;
        const char* message;
    };
    // A message is the bracketed name, the bracketed prefix if there is one, then ": " and the
    // text. The colon stays even when both name and prefix are empty.
    const Case cases[] = {
        {"PopupManager", "Open", "done", "[PopupManager] [Open]: done"},
        {"PopupManager", "", "done", "[PopupManager] : done"},
        {"", "", "done", ": done"},
        {"", "Open", "done", "[Open]: done"},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so entry 0 belongs to the logger under test.
        _sink->Clear();
        TavLog log(c.name, DebugLevels::Debug);
        log.Info(c.text, c.prefix);
        auto entries = Entries();
        ASSERT_EQ(entries.size(), 1u) << c.message;
        EXPECT_EQ(entries[0].type, LogType::Log);
        EXPECT_EQ(entries[0].message, c.message);
    }
}

TEST_F(TavLogTest, DebugGoesToWarningChannelBehindMarker) {
    TavLog log("A", DebugLevels::Debug);
    log.Debug("x");
    auto entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    // Debug output shares the warning channel, so the marker in front is what tells it from a real
    // warning.
    EXPECT_EQ(entries[0].type, LogType::Warning);
    EXPECT_EQ(entries[0].message, "[DEBUG] [A] : x");
}

TEST_F(TavLogTest, EachLevelWritesToItsChannel) {
    // A threshold of None lets every level through, so what is absent below is dropped by the
    // level itself.
    ExtendedLog log("Chan", DebugLevels::None);
    log.Info("i");
    log.Warning("w", "p");
    log.Error("e");
    log.Emit("x", DebugLevels::Exception);
    log.Emit("s", DebugLevels::Special);
    log.Emit("n", DebugLevels::None);
    log.Emit("odd", static_cast<DebugLevels>(7));
    auto entries = Entries();
    // Seven calls leave five entries: the level None and the value 7 write nothing. Special goes
    // to the error channel.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].type, LogType::Log);
    EXPECT_EQ(entries[0].message, "[Chan] : i");
    EXPECT_EQ(entries[1].type, LogType::Warning);
    EXPECT_EQ(entries[1].message, "[Chan] [p]: w");
    EXPECT_EQ(entries[2].type, LogType::Error);
    EXPECT_EQ(entries[2].message, "[Chan] : e");
    EXPECT_EQ(entries[3].type, LogType::Exception);
    EXPECT_EQ(entries[3].message, "[Chan] : x");
    EXPECT_EQ(entries[4].type, LogType::Error);
    EXPECT_EQ(entries[4].message, "[Chan] : s");
}

TEST_F(TavLogTest, ThresholdFiltersLowerLevels) {
    struct Case {
        DebugLevels threshold;
        std::vector<std::string> emitted;
    };
    // A message passes when its level is not below the threshold. None lets all four through, and
    // Special stops even errors. The Exception and Error rows match because no exception message
    // is sent here.
    const Case cases[] = {
        {DebugLevels::None, {"d", "i", "w", "e"}},
        {DebugLevels::Debug, {"d", "i", "w", "e"}},
        {DebugLevels::Info, {"i", "w", "e"}},
        {DebugLevels::Warning, {"w", "e"}},
        {DebugLevels::Exception, {"e"}},
        {DebugLevels::Error, {"e"}},
        {DebugLevels::Special, {}},
    };
    for (const auto& c : cases) {
        _sink->Clear();
        TavLog log("", c.threshold);
        log.Debug("d");
        log.Info("i");
        log.Warning("w");
        log.Error("e");
        std::vector<std::string> got;
        for (const auto& entry : Entries())
            got.push_back(entry.message.substr(entry.message.size() - 1));
        EXPECT_EQ(got, c.emitted) << "threshold " << static_cast<int>(c.threshold);
    }
}

TEST_F(TavLogTest, DebugModeOffSilencesEverything) {
    TavLog::IsDebugModeOn = false;
    ExtendedLog log("Quiet", DebugLevels::None);
    log.Debug("d");
    log.Info("i");
    log.Warning("w");
    log.Error("e");
    log.Emit("x", DebugLevels::Exception);
    log.Emit("s", DebugLevels::Special);
    EXPECT_TRUE(Entries().empty());
    // The same logger writes again at once, so the switch is read on each call and not stored at
    // construction.
    TavLog::IsDebugModeOn = true;
    log.Info("back");
    EXPECT_EQ(Entries().size(), 1u);
}

TEST_F(TavLogTest, ThresholdIsAPublicFieldThatCanChange) {
    TavLog log("T", DebugLevels::Error);
    log.Info("hidden");
    log.DebugLevel = DebugLevels::Info;
    log.Info("shown");
    auto entries = Entries();
    // The first message was dropped and not held back: lowering the threshold later does not bring
    // it out.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "[T] : shown");
}

}  // namespace
