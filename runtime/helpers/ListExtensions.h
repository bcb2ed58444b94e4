#pragma once
// Helpers on lists: random picks (optionally satisfying a test), in-place shuffling, sub-lists and
// the search for one particular object (identity, not equality).

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/core/Random.h"

namespace Game::Scripts::Helpers {

namespace list_detail {
template <typename T>
struct IsPointerLike : std::is_pointer<T> {};
template <typename T>
struct IsPointerLike<std::shared_ptr<T>> : std::true_type {};
template <typename T, typename D>
struct IsPointerLike<std::unique_ptr<T, D>> : std::true_type {};
}  // namespace list_detail

class ListExtensions {
public:
    template <typename T>
    using Predicate = std::function<bool(const T&)>;

    ListExtensions() = delete;

    // Up to 100 draws of a uniformly random index, returning the first element that satisfies the
    // predicate; after 100 misses, or without a predicate, a uniformly random element (not tested).
    template <typename T>
    static T& GetRandomElement(std::vector<T>& list, std::type_identity_t<Predicate<T>> predicate = {}) {
        return GetRandomElement(list, 0, static_cast<int>(list.size()), std::move(predicate));
    }
    // The same with indices drawn from [startIndex, endIndex).
    template <typename T>
    static T& GetRandomElement(std::vector<T>& list, int startIndex, int endIndex,
                               std::type_identity_t<Predicate<T>> predicate = {}) {
        if (predicate) {
            for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
                T& candidate = At(list, engine::Random::Range(startIndex, endIndex));
                if (predicate(candidate))
                    return candidate;
            }
        }
        return At(list, engine::Random::Range(startIndex, endIndex));
    }

    // In place: each position from the first to the second-to-last swaps with a uniformly random
    // position at or after it.
    template <typename T>
    static void Shuffle(std::vector<T>& list) {
        const int count = static_cast<int>(list.size());
        for (int i = 0; i < count - 1; ++i) {
            using std::swap;
            swap(list[static_cast<std::size_t>(i)],
                 list[static_cast<std::size_t>(engine::Random::Range(i, count))]);
        }
    }

    // The elements from index `startIndex` up to, not including, index `count` (an end index).
    template <typename T>
    static std::vector<T> Subset(const std::vector<T>& list, int startIndex, int count) {
        std::vector<T> subset;
        for (int i = startIndex; i < count; ++i)
            subset.push_back(At(list, i));
        return subset;
    }

    // The index of the first element that is the very object `item` is, or -1. For lists of pointers
    // that is the object pointed to; for lists of values, the element itself.
    template <typename T>
    static int IndexOf(const std::vector<T>& list, const T& item) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if constexpr (list_detail::IsPointerLike<T>::value) {
                if (std::to_address(list[i]) == std::to_address(item))
                    return static_cast<int>(i);
            } else {
                if (std::addressof(list[i]) == std::addressof(item))
                    return static_cast<int>(i);
            }
        }
        return -1;
    }

private:
    static constexpr int kMaxAttempts = 100;

    template <typename List>
    static auto& At(List& list, int index) {
        if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
            throw engine::ArgumentError(
                "Index was out of range. Must be non-negative and less than the size of the "
                "collection. Index: " +
                std::to_string(index) + ", count: " + std::to_string(list.size()));
        }
        return list[static_cast<std::size_t>(index)];
    }
};

}  // namespace Game::Scripts::Helpers
