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

    EventToken Add(Handler handler) { return AddEntry(Entry{NextToken(), nullptr, {}, std::move(handler)}); }

    // Subscribes obj->method; the same pair can later be removed with Remove(obj, method).
    template <typename T, typename Method>
    EventToken Add(T* obj, Method method) {
        Entry entry{NextToken(), obj, MethodKey(method),
                    [obj, method](Args... args) { (obj->*method)(std::forward<Args>(args)...); }};
        return AddEntry(std::move(entry));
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
        for (const auto& entry : *handlers)
            entry.handler(args...);
    }

    void operator()(Args... args) const { Raise(std::forward<Args>(args)...); }

    bool HasSubscribers() const {
        auto handlers = _handlers.load();
        return handlers && !handlers->empty();
    }

    std::size_t SubscriberCount() const {
        auto handlers = _handlers.load();
        return handlers ? handlers->size() : 0;
    }

    void Clear() { _handlers.store(nullptr); }

private:
    using Key = std::array<unsigned char, 32>;
    struct Entry {
        std::uint64_t token;
        const void* object;
        Key method;
        Handler handler;
    };
    using List = std::vector<Entry>;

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
            auto next = std::make_shared<List>(current ? *current : List{});
            next->push_back(entry);
            if (_handlers.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next))))
                break;
        }
        return token;
    }

    template <typename Pred>
    bool RemoveWhere(Pred pred) {
        auto current = _handlers.load();
        for (;;) {
            if (!current)
                return false;
            auto it = std::find_if(current->rbegin(), current->rend(), pred);
            if (it == current->rend())
                return false;
            auto next = std::make_shared<List>(*current);
            next->erase(next->begin() + (std::distance(it, current->rend()) - 1));
            if (_handlers.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next))))
                return true;
        }
    }

    AtomicSharedPtr<const List> _handlers;
};

}  // namespace engine
