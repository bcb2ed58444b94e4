#pragma once
// Memory for scene objects and their components. A level of thousands of items makes and drops
// hundreds of thousands of objects of a handful of sizes at once; each size here is served from
// slabs of equal slots, a destroyed object's slot goes back on its size's free list and the next
// object of that size takes it. So making an object costs no heap allocation once the slabs have
// grown, dropping a level frees nothing to the heap, and the next level reuses the memory the last
// one touched. Slots are carved from a slab only when first needed, so memory is touched once.
// Each thread keeps pools of its own, without a lock.
//
// Every Object is allocated here (Object's own operator new); sizes past the largest slot and
// over-aligned types go to the heap. Under AddressSanitizer every block comes from the heap, so a
// use of a destroyed object is still caught.

#include <cstddef>

namespace engine::objectpool {

// A block of `size` bytes, aligned to 16.
void* Allocate(std::size_t size);
// Gives back a block from Allocate of the same size.
void Release(void* block, std::size_t size) noexcept;

// Whether blocks are pooled in this build (not under AddressSanitizer).
bool Pooling();

// The pool as a standard allocator, for the small lists an object keeps (its components, the
// followers of its transform) and the life tokens its handles watch.
template <typename T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <typename U>
    Allocator(const Allocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(Allocate(n * sizeof(T))); }
    void deallocate(T* block, std::size_t n) noexcept { Release(block, n * sizeof(T)); }
    template <typename U>
    friend bool operator==(const Allocator&, const Allocator<U>&) noexcept {
        return true;
    }
};

}  // namespace engine::objectpool
