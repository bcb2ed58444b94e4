#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "engine/testing/AllocationCounter.h"

namespace {

using engine::Log;
using engine::LogEntry;
using engine::LogSink;

// Keeps what it was given; optionally runs an action from inside its first write.
struct RecordingSink : LogSink {
    std::vector<std::string> lines;
    std::function<void()> duringFirstWrite;
    void Write(const LogEntry& entry) override {
        lines.push_back(entry.message);
        if (duringFirstWrite) {
            auto action = std::move(duringFirstWrite);
            duringFirstWrite = nullptr;
            action();
        }
    }
};

class LogTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetTerminalEnabled(false); }
    void TearDown() override {
        for (auto& sink : added)
            Log::RemoveSink(sink);
        Log::SetTerminalEnabled(true);
    }
    std::shared_ptr<RecordingSink> Add() {
        auto sink = std::make_shared<RecordingSink>();
        Log::AddSink(sink);
        added.push_back(sink);
        return sink;
    }
    std::vector<std::shared_ptr<RecordingSink>> added;
};

TEST_F(LogTest, ALineReachesTheSinksPresentWhenItWasWrittenEvenIfASinkChangesThem) {
    // The first sink, while writing the first line, removes the second and adds a third (and
    // drops its own last reference to the second): that line still reaches the second and not the
    // third; the next line reaches the first and the third only.
    auto first = Add();
    auto second = Add();
    std::shared_ptr<RecordingSink> third;
    std::weak_ptr<RecordingSink> secondAlive = second;
    first->duringFirstWrite = [&] {
        Log::RemoveSink(second);
        added.erase(added.begin() + 1);
        second.reset();
        third = Add();
    };
    Log::Info("one");
    ASSERT_TRUE(third);
    EXPECT_TRUE(secondAlive.expired()) << "the removed sink is let go once the line has been written";
    Log::Info("two");
    EXPECT_EQ(first->lines, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(third->lines, (std::vector<std::string>{"two"}));
}

TEST_F(LogTest, ALineWrittenFromInsideASinkIsWhole) {
    // A sink that logs while it writes: the inner line reaches every sink and the outer line
    // reaches the sinks after it unchanged.
    auto first = Add();
    auto second = Add();
    const std::string outer(100, 'o');
    const std::string inner(60, 'i');
    first->duringFirstWrite = [&] { Log::Warning(inner); };
    Log::Info(outer);
    EXPECT_EQ(first->lines, (std::vector<std::string>{outer, inner}));
    EXPECT_EQ(second->lines, (std::vector<std::string>{inner, outer}));
}

TEST_F(LogTest, WritingALineAllocatesNothingOnceLinesOfItsLengthHaveBeenWritten) {
    struct CountingSink : LogSink {
        std::size_t characters = 0;
        void Write(const LogEntry& entry) override { characters += entry.message.size(); }
    };
    auto sink = std::make_shared<CountingSink>();
    Log::AddSink(sink);
    const std::string line(200, 'x');  // beyond any small-string buffer
    Log::Info(line);
    Log::Infof("eaten {} of {}: {}", 3, 27, line);
    std::uint64_t allocations = 0;
    {
        engine::testing::AllocationScope scope;
        for (int i = 0; i < 10; ++i) {
            Log::Info(line);
            Log::Infof("eaten {} of {}: {}", i, 27, line);
            Log::Warningf("progress {:.2f}", i / 27.0);
        }
        allocations = scope.Count();
    }
    Log::RemoveSink(sink);
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(sink->characters, 11 * (200 + 215) + 10 * 13);  // every line whole
}

}  // namespace
