#include <array>
#include <cstddef>
#include <new>

#include "engine/routine/Routine.h"

#if defined(__SANITIZE_ADDRESS__)
#define NOMFARE_FRAMES_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NOMFARE_FRAMES_POISON 1
#endif
#endif
#if defined(NOMFARE_FRAMES_POISON)
#include <sanitizer/asan_interface.h>
#endif

namespace engine::routine_frames {
namespace {

// Frames are kept by size in steps of kStep bytes up to kLargest; a routine's frame holds its
// promise, its parameters and the locals that live across a yield, which is a few hundred bytes for
// the routines of the game.
constexpr std::size_t kStep = 64;
constexpr std::size_t kLargest = 2048;
constexpr std::size_t kClasses = kLargest / kStep;
// Frames kept per size: enough for the routines of one burst (a payout, a report) to come back
// for the next, bounded so that a burst of thousands does not keep its memory for ever.
constexpr int kKeptPerClass = 256;

struct FreeFrame {
    FreeFrame* next;
};

std::size_t ClassOf(std::size_t size) {
    return (size + kStep - 1) / kStep - 1;
}

void Poison([[maybe_unused]] void* frame, [[maybe_unused]] std::size_t size) {
#if defined(NOMFARE_FRAMES_POISON)
    // The link stays readable; the rest of a waiting frame is off limits, so a routine used after
    // its end is still reported under the address sanitizer.
    ASAN_POISON_MEMORY_REGION(static_cast<char*>(frame) + sizeof(FreeFrame), size - sizeof(FreeFrame));
#endif
}

void Unpoison([[maybe_unused]] void* frame, [[maybe_unused]] std::size_t size) {
#if defined(NOMFARE_FRAMES_POISON)
    ASAN_UNPOISON_MEMORY_REGION(frame, size);
#endif
}

// Set once this thread's cache is gone: a frame released while the thread ends, after the cache,
// goes to the heap (a flag without a destructor stays readable until the thread is over).
thread_local bool cacheGone = false;

class Cache {
public:
    ~Cache() {
        for (std::size_t c = 0; c < kClasses; ++c) {
            while (FreeFrame* frame = _free[c]) {
                _free[c] = frame->next;
                Unpoison(frame, (c + 1) * kStep);
                ::operator delete(frame);
            }
        }
        cacheGone = true;
    }

    void* Take(std::size_t size) {
        if (size == 0 || size > kLargest)
            return ::operator new(size);
        const std::size_t c = ClassOf(size);
        if (FreeFrame* frame = _free[c]) {
            _free[c] = frame->next;
            --_counts[c];
            --_cached;
            Unpoison(frame, (c + 1) * kStep);
            return frame;
        }
        return ::operator new((c + 1) * kStep);
    }

    void Give(void* frame, std::size_t size) noexcept {
        if (!frame)
            return;
        if (size == 0 || size > kLargest) {
            ::operator delete(frame);
            return;
        }
        const std::size_t c = ClassOf(size);
        if (_counts[c] >= kKeptPerClass) {
            ::operator delete(frame);
            return;
        }
        auto* free = static_cast<FreeFrame*>(frame);
        free->next = _free[c];
        _free[c] = free;
        ++_counts[c];
        ++_cached;
        Poison(frame, (c + 1) * kStep);
    }

    std::size_t Cached() const { return _cached; }

private:
    std::array<FreeFrame*, kClasses> _free{};
    std::array<int, kClasses> _counts{};
    std::size_t _cached = 0;
};

Cache& ThreadCache() {
    static thread_local Cache cache;
    return cache;
}

}  // namespace

void* Take(std::size_t size) {
    if (cacheGone)
        return ::operator new(size);
    return ThreadCache().Take(size);
}

void Give(void* frame, std::size_t size) noexcept {
    if (cacheGone) {
        ::operator delete(frame);
        return;
    }
    ThreadCache().Give(frame, size);
}

std::size_t Cached() {
    return cacheGone ? 0 : ThreadCache().Cached();
}

}  // namespace engine::routine_frames
