#pragma once
// A callable held in place: what std::function does for the tween engine's callbacks, value
// readers and writers, but with room for a callable of up to `Capacity` bytes inside the object
// itself, so that making a tween whose lambdas capture a few references and handles allocates
// nothing. A larger callable is kept on the heap. Move-only; calling an empty one does nothing
// and returns a value-initialised result.

#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

namespace inline_function_detail {
template <typename T>
struct IsStdFunction : std::false_type {};
template <typename S>
struct IsStdFunction<std::function<S>> : std::true_type {};
}  // namespace inline_function_detail

template <typename Signature, std::size_t Capacity = 64>
class InlineFunction;

template <typename R, typename... Args, std::size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
public:
    InlineFunction() noexcept = default;
    InlineFunction(std::nullptr_t) noexcept {}

    template <typename F>
    requires(!std::is_same_v<std::decay_t<F>, InlineFunction> &&
             std::is_invocable_r_v<R, std::decay_t<F>&, Args...>)
        InlineFunction(F&& callable) {  // NOLINT: converts from any callable, as std::function does
        Assign(std::forward<F>(callable));
    }

    InlineFunction(InlineFunction&& other) noexcept { TakeFrom(other); }
    InlineFunction& operator=(InlineFunction&& other) noexcept {
        if (this != &other) {
            Reset();
            TakeFrom(other);
        }
        return *this;
    }
    InlineFunction& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }
    template <typename F>
    requires(!std::is_same_v<std::decay_t<F>, InlineFunction> &&
             std::is_invocable_r_v<R, std::decay_t<F>&, Args...>) InlineFunction&
    operator=(F&& callable) {
        Reset();
        Assign(std::forward<F>(callable));
        return *this;
    }
    InlineFunction(const InlineFunction&) = delete;
    InlineFunction& operator=(const InlineFunction&) = delete;
    ~InlineFunction() { Reset(); }

    explicit operator bool() const noexcept { return _ops != nullptr; }

    R operator()(Args... args) const {
        if (!_ops) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R{};
        }
        return _ops->invoke(const_cast<void*>(static_cast<const void*>(_storage)),
                            std::forward<Args>(args)...);
    }

    // Whether a callable of type F is kept inside the object (no allocation).
    template <typename F>
    static constexpr bool StoresInPlace() {
        return sizeof(F) <= Capacity && alignof(F) <= alignof(std::max_align_t) &&
               std::is_nothrow_move_constructible_v<F>;
    }

private:
    struct Ops {
        R (*invoke)(void* storage, Args&&... args);
        void (*move)(void* from, void* to) noexcept;  // into empty storage; leaves `from` destroyed
        void (*destroy)(void* storage) noexcept;
    };

    template <typename F>
    static constexpr Ops kInPlace{
        [](void* storage, Args&&... args) -> R {
            return (*std::launder(static_cast<F*>(storage)))(std::forward<Args>(args)...);
        },
        [](void* from, void* to) noexcept {
            F* source = std::launder(static_cast<F*>(from));
            ::new (to) F(std::move(*source));
            source->~F();
        },
        [](void* storage) noexcept { std::launder(static_cast<F*>(storage))->~F(); },
    };

    template <typename F>
    static constexpr Ops kOnHeap{
        [](void* storage, Args&&... args) -> R {
            return (**static_cast<F**>(storage))(std::forward<Args>(args)...);
        },
        [](void* from, void* to) noexcept { ::new (to) F*(*static_cast<F**>(from)); },
        [](void* storage) noexcept { delete *static_cast<F**>(storage); },
    };

    template <typename F>
    void Assign(F&& callable) {
        using Stored = std::decay_t<F>;
        // An empty std::function or a null pointer makes an empty one.
        if constexpr (std::is_pointer_v<Stored> || std::is_member_pointer_v<Stored> ||
                      inline_function_detail::IsStdFunction<Stored>::value) {
            if (!callable)
                return;
        }
        if constexpr (StoresInPlace<Stored>()) {
            ::new (static_cast<void*>(_storage)) Stored(std::forward<F>(callable));
            _ops = &kInPlace<Stored>;
        } else {
            ::new (static_cast<void*>(_storage)) Stored*(new Stored(std::forward<F>(callable)));
            _ops = &kOnHeap<Stored>;
        }
    }

    void TakeFrom(InlineFunction& other) noexcept {
        if (!other._ops)
            return;
        other._ops->move(other._storage, _storage);
        _ops = other._ops;
        other._ops = nullptr;
    }

    void Reset() noexcept {
        if (_ops) {
            const Ops* ops = _ops;
            _ops = nullptr;
            ops->destroy(_storage);
        }
    }

    alignas(std::max_align_t) unsigned char _storage[Capacity];
    const Ops* _ops = nullptr;
};

}  // namespace engine
