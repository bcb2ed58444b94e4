#pragma once
// Base of everything that lives in a scene: a unique instance id, a name, and a life token that
// `Ref<T>` handles watch so they read as empty once the object is destroyed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "engine/core/ObjectPool.h"

namespace engine {

class World;

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Objects and components live in the object pool's slots (see ObjectPool.h); a type aligned
    // past what the pool gives goes to the heap.
    static void* operator new(std::size_t size) { return objectpool::Allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { objectpool::Release(block, size); }
    static void* operator new(std::size_t size, std::align_val_t align) {
        return ::operator new(size, align);
    }
    static void operator delete(void* block, std::align_val_t align) noexcept {
        ::operator delete(block, align);
    }

    std::uint64_t InstanceId() const { return _instanceId; }
    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    bool IsDestroyed() const { return _destroyed; }

    // Watched by handles; expires when the object is destroyed (and is expired from the start for
    // an object destroyed already). Made on first use: most objects of a scene are never watched.
    std::weak_ptr<const void> LifeToken() const {
        if (!_life && !_destroyed)
            _life = std::allocate_shared<int>(objectpool::Allocator<int>(), 0);
        return _life;
    }

protected:
    friend class World;
    void MarkDestroyed() {
        _destroyed = true;
        _life.reset();
    }

private:
    std::uint64_t _instanceId;
    std::string _name;
    mutable std::shared_ptr<const void> _life;
    bool _destroyed = false;
};

// A non-owning handle that reads as empty once its object has been destroyed.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : _ptr(object) {
        if (object)
            _life = object->LifeToken();
    }
    template <typename U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    T* Get() const { return (_ptr && !_life.expired()) ? _ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator T*() const { return Get(); }
    void Reset() {
        _ptr = nullptr;
        _life.reset();
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    T* _ptr = nullptr;
    std::weak_ptr<const void> _life;
};

}  // namespace engine
