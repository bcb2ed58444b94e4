#pragma once
// Counts heap allocations made through the global operator new: for tests that hold a steady frame
// to allocating nothing, and benchmarks that report allocations per frame. The counting operator
// new is the target engine_testing_allocations, apart from engine_testing because it replaces the
// allocator of the whole program: link it into the test or benchmark program that includes this
// header (without it the program does not link).
//
// AllocationCount() counts every allocation of every thread since the program started. An
// AllocationScope counts only the allocations of the thread that made it, while it lives, so a
// test of the main thread's frame is not disturbed by worker threads allocating beside it; it can
// also keep the call stacks of the allocations it sees, to show where an unwanted one came from.

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine::testing {

// Every allocation through the global operator new, on every thread, since the program started.
std::uint64_t AllocationCount();

class AllocationScope {
public:
    // Up to this many allocations' call stacks are kept (the first ones after a ClearStacks).
    static constexpr int kMaxStacks = 8;
    static constexpr int kMaxFrames = 48;

    // keepStacks: whether to keep call stacks (slower: each allocation walks its stack).
    explicit AllocationScope(bool keepStacks = false);
    ~AllocationScope();
    AllocationScope(const AllocationScope&) = delete;
    AllocationScope& operator=(const AllocationScope&) = delete;

    // Allocations this thread made since the scope began.
    std::uint64_t Count() const { return _count; }

    // The kept call stacks, one frame a line (function names where the program exports them, else
    // module and offset for addr2line), each stack headed by the allocation's size. Call it outside
    // the counted code: it allocates.
    std::string Stacks() const;
    // Forgets the kept call stacks, so the next allocations are kept.
    void ClearStacks() { _stackCount = 0; }

    // Called by the counting allocator for every allocation of this thread while the scope lives.
    void Record(std::size_t size);

private:
    struct Stack {
        std::size_t size = 0;
        int depth = 0;
        void* frames[kMaxFrames] = {};
    };

    bool _keepStacks;
    std::uint64_t _count = 0;
    int _stackCount = 0;
    Stack _stacks[kMaxStacks];
    AllocationScope* _outer;
};

}  // namespace engine::testing
