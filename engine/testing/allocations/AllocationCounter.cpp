// The counting global operator new behind engine/testing/AllocationCounter.h: every form of
// operator new and delete, over malloc and free, counting each allocation for the whole program and
// for the allocating thread's innermost AllocationScope (and the scopes around it).

#include "engine/testing/AllocationCounter.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include <fmt/format.h>

#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define NOMFARE_ALLOCATION_STACKS 1
#endif
#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#endif

namespace {

std::atomic<std::uint64_t> gAllocations{0};
thread_local engine::testing::AllocationScope* tScope = nullptr;
// Set while a scope records a stack: the stack walk may allocate, and that is not the caller's.
thread_local bool tRecording = false;

void Count(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (tScope && !tRecording) {
        tRecording = true;
        tScope->Record(size);
        tRecording = false;
    }
}

void* Allocate(std::size_t size) {
    Count(size);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    Count(size);
    const auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = (std::max<std::size_t>(size, 1) + align - 1) / align * align;
    if (void* p = std::aligned_alloc(align, rounded))
        return p;
    throw std::bad_alloc();
}

#ifdef NOMFARE_ALLOCATION_STACKS
// "module(mangled+0x12) [0x...]" with the mangled name demangled when there is one.
std::string DemangledLine(const char* line) {
    std::string text = line;
#if __has_include(<cxxabi.h>)
    const auto open = text.find('(');
    const auto plus = text.find('+', open == std::string::npos ? 0 : open);
    if (open != std::string::npos && plus != std::string::npos && plus > open + 1) {
        const std::string mangled = text.substr(open + 1, plus - open - 1);
        int status = 0;
        std::unique_ptr<char, decltype(&std::free)> name(
            abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), &std::free);
        if (status == 0 && name)
            text = text.substr(0, open + 1) + name.get() + text.substr(plus);
    }
#endif
    return text;
}
#endif

}  // namespace

namespace engine::testing {

std::uint64_t AllocationCount() {
    return gAllocations.load(std::memory_order_relaxed);
}

AllocationScope::AllocationScope(bool keepStacks) : _keepStacks(keepStacks), _outer(tScope) {
#ifdef NOMFARE_ALLOCATION_STACKS
    // The first stack walk loads the unwinder; do it now, outside what is counted.
    if (_keepStacks) {
        void* frames[2];
        backtrace(frames, 2);
    }
#endif
    tScope = this;
}

AllocationScope::~AllocationScope() {
    tScope = _outer;
}

void AllocationScope::Record(std::size_t size) {
    for (AllocationScope* scope = this; scope; scope = scope->_outer)
        ++scope->_count;
#ifdef NOMFARE_ALLOCATION_STACKS
    if (_keepStacks && _stackCount < kMaxStacks) {
        Stack& stack = _stacks[_stackCount++];
        stack.size = size;
        stack.depth = backtrace(stack.frames, kMaxFrames);
    }
#else
    (void)size;
#endif
}

std::string AllocationScope::Stacks() const {
    // What the description allocates is not counted, nor kept as a stack of its own.
    const bool recording = tRecording;
    tRecording = true;
    std::string text;
#ifdef NOMFARE_ALLOCATION_STACKS
    for (int i = 0; i < _stackCount; ++i) {
        const Stack& stack = _stacks[i];
        text += fmt::format("allocation of {} bytes:\n", stack.size);
        std::unique_ptr<char*, decltype(&std::free)> lines(backtrace_symbols(stack.frames, stack.depth),
                                                           &std::free);
        // The first frames are the counter's own and operator new.
        for (int f = 0; lines && f < stack.depth; ++f)
            text += fmt::format("  {}\n", DemangledLine(lines.get()[f]));
    }
#endif
    tRecording = recording;
    return text;
}

}  // namespace engine::testing

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return AllocateAligned(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return AllocateAligned(size, alignment);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return AllocateAligned(size, alignment);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
