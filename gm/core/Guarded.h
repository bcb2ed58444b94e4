#pragma once
// Scheduled work and event handlers of a client object that may be gone by the time they run. The
// object holds a shared pointer to itself that its destructor sets to null; Guarded(self, action)
// makes a callable that runs action(object, arguments...) only while the object lives.

#include <memory>
#include <type_traits>

namespace TavloGM {

template <typename T, typename Action>
auto Guarded(const std::shared_ptr<T*>& self, Action action) {
    // Constrained, so an overload set taking callables of different arguments picks the one
    // `action` fits.
    return [ weak = std::weak_ptr<T*>(self),
             action ](auto&&... args) requires std::is_invocable_v<const Action&, T&, decltype(args)...> {
        if (auto alive = weak.lock(); alive && *alive)
            action(**alive, args...);
    };
}

// Whether the object behind `weak` still lives.
template <typename T>
bool Alive(const std::weak_ptr<T*>& weak) {
    auto alive = weak.lock();
    return alive && *alive;
}

}  // namespace TavloGM
