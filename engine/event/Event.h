#pragma once
// A multicast notification: handlers are added and removed by token or by (object, member function);
// a raise calls exactly the handlers that were subscribed when it began, so a handler may remove
// itself or add others while it runs. The handler list is immutable and swapped with
// compare-and-swap, so a subscription never disturbs a raise in progress.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/event/AtomicSharedPtr.h"

namespace engine {

struct EventToken {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(EventToken, EventToken) = default;
};

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    EventToken Add(Handler handler) {
        return AddEntry(Entry{NextToken(), nullptr, {}, nullptr, std::move(handler)});
    }

    // Subscribes obj->method; the same pair can later be removed with Remove(obj, method). The
    // pair is called through a plain function, so subscribing allocates no wrapped callable.
    template <typename T, typename Method>
    EventToken Add(T* obj, Method method) {
        static_assert(std::is_trivially_copyable_v<Method>);
        Invoke invoke = [](const void* object, const Key& key, Args... args) {
            Method bound;
            std::memcpy(&bound, key.data(), sizeof(Method));
            (const_cast<T*>(static_cast<const T*>(object))->*bound)(std::forward<Args>(args)...);
        };
        return AddEntry(Entry{NextToken(), obj, MethodKey(method), invoke, {}});
    }

    EventToken operator+=(Handler handler) { return Add(std::move(handler)); }

    bool Remove(EventToken token) {
        return RemoveWhere([token](const Entry& e) { return e.token == token.id; });
    }

    // Removes the most recent subscription of obj->method, as delegate removal does.
    template <typename T, typename Method>
    bool Remove(T* obj, Method method) {
        const auto key = MethodKey(method);
        return RemoveWhere(
            [&](const Entry& e) { return e.object == static_cast<const void*>(obj) && e.method == key; });
    }

    bool operator-=(EventToken token) { return Remove(token); }

    void Raise(Args... args) const {
        auto handlers = _handlers.load();
        if (!handlers)
            return;
        const List& list = *handlers;
        for (std::size_t i = 0, n = list.size(); i < n; ++i) {
            const Entry& entry = list[i];
            if (entry.invoke)
                entry.invoke(entry.object, entry.method, args...);
            else
                entry.handler(args...);
        }
    }

    void operator()(Args... args) const { Raise(std::forward<Args>(args)...); }

    bool HasSubscribers() const { return _handlers.load() != nullptr; }

    std::size_t SubscriberCount() const {
        auto handlers = _handlers.load();
        return handlers ? handlers->size() : 0;
    }

    void Clear() { _handlers.store(nullptr); }

private:
    using Key = std::array<unsigned char, 32>;
    using Invoke = void (*)(const void* object, const Key& method, Args... args);
    struct Entry {
        std::uint64_t token;
        const void* object;
        Key method;
        Invoke invoke;    // set for obj->method subscriptions
        Handler handler;  // set otherwise
    };
    // Never empty (no handlers is a null list). The first entry lives in the list's own block, so
    // an event's first subscription costs one allocation, the shared list itself.
    struct List {
        Entry first;
        std::vector<Entry> rest;
        std::size_t size() const { return rest.size() + 1; }
        const Entry& operator[](std::size_t i) const { return i == 0 ? first : rest[i - 1]; }
    };

    template <typename Method>
    static Key MethodKey(Method method) {
        static_assert(sizeof(Method) <= sizeof(Key), "member function pointer too large");
        Key key{};
        std::memcpy(key.data(), &method, sizeof(Method));
        return key;
    }

    static std::uint64_t NextToken() {
        static std::atomic<std::uint64_t> next{1};
        return next.fetch_add(1, std::memory_order_relaxed);
    }

    EventToken AddEntry(Entry entry) {
        const EventToken token{entry.token};
        auto current = _handlers.load();
        for (;;) {
            const bool wasEmpty = !current;
            std::shared_ptr<List> next;
            if (wasEmpty) {
                next = std::make_shared<List>(List{std::move(entry), {}});
            } else {
                next = std::make_shared<List>(List{current->first, {}});
                next->rest.reserve(current->rest.size() + 1);
                next->rest = current->rest;
                next->rest.push_back(std::move(entry));
            }
            if (_handlers.compare_exchange_weak(current, std::shared_ptr<const List>(next)))
                break;
            // Another thread changed the list first: take the entry back and build on its list.
            entry = std::move(wasEmpty ? next->first : next->rest.back());
        }
        return token;
    }

    template <typename Pred>
    bool RemoveWhere(Pred pred) {
        auto current = _handlers.load();
        for (;;) {
            if (!current)
                return false;
            const std::size_t n = current->size();
            std::size_t found = n;
            for (std::size_t i = n; i-- > 0;)
                if (pred((*current)[i])) {
                    found = i;
                    break;
                }
            if (found == n)
                return false;
            std::shared_ptr<const List> next;
            if (n > 1) {
                auto built = std::make_shared<List>(List{(*current)[found == 0 ? 1 : 0], {}});
                built->rest.reserve(n - 2);
                for (std::size_t i = found == 0 ? 2 : 1; i < n; ++i)
                    if (i != found)
                        built->rest.push_back((*current)[i]);
                next = std::move(built);
            }
            if (_handlers.compare_exchange_weak(current, std::move(next)))
                return true;
        }
    }

    AtomicSharedPtr<const List> _handlers;
};

}  // namespace engine
