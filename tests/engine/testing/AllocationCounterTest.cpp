// The counting allocator: a scope counts what its own thread allocates (and so do the scopes around
// it), the program-wide count sees every thread, and a scope keeps the call stacks of the first
// allocations it sees without counting what describing them costs.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/testing/AllocationCounter.h"

// Outside the anonymous namespace: a function of the program's exported symbols is named in a stack.
namespace countertest {

// Kept beyond each test's reach of the optimiser, so the allocations below are made.
std::vector<std::unique_ptr<int>> sink;

[[gnu::noinline]] void AllocateTwiceForTheCounterTest() {
    sink.push_back(std::make_unique<int>(1));
    sink.push_back(std::make_unique<int>(2));
}

}  // namespace countertest

namespace {

using countertest::AllocateTwiceForTheCounterTest;
using countertest::sink;
using engine::testing::AllocationCount;
using engine::testing::AllocationScope;

TEST(AllocationCounterTest, AScopeCountsItsOwnThreadAndTheScopesAroundIt) {
    sink.reserve(16);
    AllocationScope outer;
    sink.push_back(std::make_unique<int>(0));
    {
        AllocationScope inner;
        AllocateTwiceForTheCounterTest();
        EXPECT_EQ(inner.Count(), 2u);
    }
    EXPECT_EQ(outer.Count(), 3u);
    sink.clear();

    // Another thread's allocations reach the program-wide count, not this thread's scope.
    std::atomic<bool> go{false}, done{false};
    std::thread worker([&] {
        while (!go.load())
            std::this_thread::yield();
        std::vector<int> numbers(100);
        numbers[0] = 1;
        done.store(numbers[0] == 1);
    });
    AllocationScope afterStart;
    const std::uint64_t before = AllocationCount();
    go.store(true);
    while (!done.load())
        std::this_thread::yield();
    EXPECT_GE(AllocationCount() - before, 1u);
    EXPECT_EQ(afterStart.Count(), 0u);
    worker.join();
}

TEST(AllocationCounterTest, AScopeKeepsTheCallStacksOfTheFirstAllocations) {
    sink.reserve(64);
    AllocationScope scope(true);
    AllocateTwiceForTheCounterTest();
    const std::string stacks = scope.Stacks();
    EXPECT_EQ(scope.Count(), 2u) << "describing the stacks is not counted";
    EXPECT_NE(stacks.find("AllocateTwiceForTheCounterTest"), std::string::npos) << stacks;
    EXPECT_NE(stacks.find("allocation of 4 bytes"), std::string::npos) << stacks;

    scope.ClearStacks();
    EXPECT_EQ(scope.Stacks(), "");
    for (int i = 0; i < AllocationScope::kMaxStacks; ++i)
        AllocateTwiceForTheCounterTest();
    const std::string full = scope.Stacks();
    std::size_t kept = 0;
    for (std::size_t at = full.find("allocation of"); at != std::string::npos;
         at = full.find("allocation of", at + 1))
        ++kept;
    EXPECT_EQ(kept, static_cast<std::size_t>(AllocationScope::kMaxStacks));
    EXPECT_EQ(scope.Count(), 2u + 2u * AllocationScope::kMaxStacks);
    sink.clear();
}

}  // namespace
