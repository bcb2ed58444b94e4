#pragma once
// Storage for many objects of one kind, made and freed in constant time without the heap once it
// has grown: the physics world keeps its Bullet bodies and collider objects here, so a level of
// thousands of items joining or leaving makes one allocation per few hundred of them instead of
// one each. Freed slots are reused by the next object made (a new object is constructed afresh in
// it, so nothing of the old one survives). Under AddressSanitizer every object is a heap object of
// its own, so that a use after free is caught as it would be without the pool.

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define NOMFARE_SLOT_POOL_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NOMFARE_SLOT_POOL_HEAP 1
#endif
#endif

namespace engine::physics_detail {

template <typename T>
class SlotPool {
public:
    SlotPool() = default;
    SlotPool(const SlotPool&) = delete;
    SlotPool& operator=(const SlotPool&) = delete;

    template <typename... Args>
    T* Make(Args&&... args) {
#ifdef NOMFARE_SLOT_POOL_HEAP
        return new T(std::forward<Args>(args)...);
#else
        if (_free.empty())
            Grow();
        Slot* slot = _free.back();
        T* object = ::new (static_cast<void*>(slot->bytes)) T(std::forward<Args>(args)...);
        _free.pop_back();  // only once constructed: a throwing constructor leaves the slot free
        return object;
#endif
    }

    // Destroys `object`, made by Make of this pool, and frees its slot.
    void Free(T* object) {
#ifdef NOMFARE_SLOT_POOL_HEAP
        delete object;
#else
        object->~T();
        _free.push_back(reinterpret_cast<Slot*>(object));
#endif
    }

private:
    static constexpr std::size_t kBlock = 256;
    struct Slot {
        alignas(T) unsigned char bytes[sizeof(T)];
    };

    void Grow() {
        _blocks.push_back(std::unique_ptr<Slot[]>(new Slot[kBlock]));  // left uninitialised
        Slot* block = _blocks.back().get();
        _free.reserve(_free.size() + kBlock);
        // Handed out from the block's start, in address order.
        for (std::size_t i = kBlock; i-- > 0;)
            _free.push_back(block + i);
    }

    std::vector<std::unique_ptr<Slot[]>> _blocks;
    std::vector<Slot*> _free;
};

}  // namespace engine::physics_detail
