#pragma once
// A double-ended wait list: a stack at its front and a queue at its back. Pop always takes the
// front, so pushed entries come before everything waiting and enqueued ones after it.

#include <cstddef>
#include <list>
#include <optional>
#include <utility>

namespace TavloNavigation {

template <typename T>
class StackQueue {
public:
    StackQueue() = default;
    template <typename Range>
    explicit StackQueue(const Range& items) : _linkedList(std::begin(items), std::end(items)) {}

    void Push(T obj) { _linkedList.push_front(std::move(obj)); }
    void Enqueue(T obj) { _linkedList.push_back(std::move(obj)); }

    std::optional<T> Pop() {
        if (_linkedList.empty())
            return std::nullopt;
        T front = std::move(_linkedList.front());
        _linkedList.pop_front();
        return front;
    }
    std::optional<T> Dequeue() {
        if (_linkedList.empty())
            return std::nullopt;
        T back = std::move(_linkedList.back());
        _linkedList.pop_back();
        return back;
    }
    const T* PeekStack() const { return _linkedList.empty() ? nullptr : &_linkedList.front(); }
    const T* PeekQueue() const { return _linkedList.empty() ? nullptr : &_linkedList.back(); }

    bool CheckIfExists(const T& obj) const {
        for (const T& item : _linkedList) {
            if (item == obj)
                return true;
        }
        return false;
    }

    std::size_t Count() const { return _linkedList.size(); }
    void Clear() { _linkedList.clear(); }

    // Front to back.
    auto begin() const { return _linkedList.begin(); }
    auto end() const { return _linkedList.end(); }

private:
    std::list<T> _linkedList;
};

}  // namespace TavloNavigation
