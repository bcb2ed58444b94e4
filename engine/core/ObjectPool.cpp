#include "engine/core/ObjectPool.h"

#include <atomic>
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
namespace {

constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargest = 1024;
constexpr std::size_t kClasses = kLargest / kGrain;
constexpr std::size_t kSlabBytes = 64 * 1024;

// One list of free slots and one slab being carved per size. The free slots are listed apart from
// the slots themselves: taking one reads the list, not the slot, so a new object's first touch of
// its memory is a store and the next allocation does not wait for it. Scene objects are made and
// dropped on the main thread; the lock only keeps a stray object of another thread from
// corrupting the lists, and costs one uncontended exchange.
struct Pools {
    std::atomic<bool> busy{false};
    std::vector<void*> free[kClasses];
    char* next[kClasses] = {};
    char* end[kClasses] = {};
};

// Never destroyed: objects may outlive every static of the program, and the slabs stay reachable
// through it until the process ends.
Pools& Shared() {
    static Pools* pools = new Pools();
    return *pools;
}

struct Hold {
    explicit Hold(Pools& pools) : _pools(pools) {
        while (_pools.busy.exchange(true, std::memory_order_acquire)) {
        }
    }
    ~Hold() { _pools.busy.store(false, std::memory_order_release); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    Pools& _pools;
};

}  // namespace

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
        Pools& pools = Shared();
        {
            const Hold hold(pools);
            if (std::vector<void*>& freed = pools.free[index]; !freed.empty()) {
                void* reused = freed.back();
                freed.pop_back();
                return reused;
            }
            if (pools.next[index] && pools.next[index] + slot <= pools.end[index]) {
                void* carved = pools.next[index];
                pools.next[index] += slot;
                return carved;
            }
        }
        // A new slab, taken outside the lock; what is left of the old one's tail is lost.
        char* slab = static_cast<char*>(::operator new(kSlabBytes));
        const Hold hold(pools);
        pools.next[index] = slab + slot;
        pools.end[index] = slab + kSlabBytes / slot * slot;
        return slab;
    }
#endif
    return ::operator new(size);
}

void Release(void* block, std::size_t size) noexcept {
    if (!block)
        return;
#ifndef NOMFARE_POOL_OFF
    if (size != 0 && size <= kLargest) {
        const std::size_t index = (size - 1) / kGrain;
        Pools& pools = Shared();
        const Hold hold(pools);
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
