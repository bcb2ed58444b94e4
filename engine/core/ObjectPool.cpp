#include "engine/core/ObjectPool.h"

#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define NOMFARE_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NOMFARE_POOL_OFF 1
#endif
#endif

namespace engine::objectpool {
#ifndef NOMFARE_POOL_OFF
namespace {

constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargest = 1024;
constexpr std::size_t kClasses = kLargest / kGrain;
constexpr std::size_t kSlabBytes = 64 * 1024;

// One list of free slots per size, and one slab being carved for all sizes: the objects made one
// after another (an item, its Transform and its components) lie side by side, as the heap would
// place them, and a later item made from the slots they freed gets them side by side again. The
// free slots are listed apart from the slots themselves: taking one reads the list, not the slot,
// so a new object's first touch of its memory is a store and the next allocation does not wait
// for it.
//
// Each thread has pools of its own and no lock: a locked instruction per object would wait for
// the stores of the object made just before to land, which costs more than the rest of the
// allocation. Slabs are never freed, so a slot given back on another thread than the one that
// carved it simply joins that thread's list.
struct Pools {
    std::vector<void*> free[kClasses];
    char* next = nullptr;
    char* end = nullptr;
};

// Never destroyed: objects may outlive every static of the program (and a thread's objects the
// thread), and the slabs stay reachable through it.
Pools& Mine() {
    thread_local Pools* pools = nullptr;
    if (!pools)
        pools = new Pools();
    return *pools;
}

}  // namespace
#endif

bool Pooling() {
#ifdef NOMFARE_POOL_OFF
    return false;
#else
    return true;
#endif
}

void* Allocate(std::size_t size) {
#ifndef NOMFARE_POOL_OFF
    if (size != 0 && size <= kLargest) {
        const std::size_t index = (size - 1) / kGrain;
        const std::size_t slot = (index + 1) * kGrain;
        Pools& pools = Mine();
        if (std::vector<void*>& freed = pools.free[index]; !freed.empty()) {
            void* reused = freed.back();
            freed.pop_back();
            return reused;
        }
        if (pools.next && slot <= static_cast<std::size_t>(pools.end - pools.next)) {
            void* carved = pools.next;
            pools.next += slot;
            return carved;
        }
        // A new slab; what is left of the old one's tail is lost.
        char* slab = static_cast<char*>(::operator new(kSlabBytes));
        pools.next = slab + slot;
        pools.end = slab + kSlabBytes;
        return slab;
    }
#endif
    return ::operator new(size);
}

void Release(void* block, [[maybe_unused]] std::size_t size) noexcept {
    if (!block)
        return;
#ifndef NOMFARE_POOL_OFF
    if (size != 0 && size <= kLargest) {
        const std::size_t index = (size - 1) / kGrain;
        Pools& pools = Mine();
        try {
            pools.free[index].push_back(block);
        } catch (const std::bad_alloc&) {
            // Out of memory for the list: the slot is lost, which is better than failing a destructor.
        }
        return;
    }
#endif
    ::operator delete(block);
}

}  // namespace engine::objectpool
