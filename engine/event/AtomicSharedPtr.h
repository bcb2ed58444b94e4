#pragma once
// A shared pointer that threads load, store and swap atomically: std::atomic<std::shared_ptr<T>>
// where the standard library has it, else the older atomic free functions on a plain shared_ptr
// (the libc++ of the WebAssembly toolchain), with the same members either way.

#include <atomic>
#include <memory>
#include <version>

namespace engine {

template <typename T>
class AtomicSharedPtr {
public:
#if defined(__cpp_lib_atomic_shared_ptr)
    std::shared_ptr<T> load() const {
        return _value.load();
    }
    void store(std::shared_ptr<T> value) {
        _value.store(std::move(value));
    }
    bool compare_exchange_weak(std::shared_ptr<T>& expected, std::shared_ptr<T> desired) {
        return _value.compare_exchange_weak(expected, std::move(desired));
    }

private:
    std::atomic<std::shared_ptr<T>> _value;
#else
    std::shared_ptr<T> load() const {
        return std::atomic_load(&_value);
    }
    void store(std::shared_ptr<T> value) {
        std::atomic_store(&_value, std::move(value));
    }
    bool compare_exchange_weak(std::shared_ptr<T>& expected, std::shared_ptr<T> desired) {
        return std::atomic_compare_exchange_weak(&_value, &expected, std::move(desired));
    }

private:
    std::shared_ptr<T> _value;
#endif
};

}  // namespace engine
