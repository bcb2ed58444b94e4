#pragma once
// How many of the queued records (progress steps, session slices) one request carries. At first
// all of them. Each time the service turns a request down for its size or form, the next requests
// carry half as many, down to one, so the records reach the service in requests that fit whatever
// body limit it has; nothing is dropped on such an answer. A lone record still turned down is held
// back for the rest of the run: it stays stored for a later run and no longer keeps the others
// from being sent.

#include <cstddef>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace TavloGM {

class BatchLimit {
public:
    // The keys the next request carries: the first of `queued`, in order, up to the limit,
    // leaving out the held ones.
    std::vector<std::string> Pick(const std::vector<std::string>& queued) const;
    // Whether any of `queued` is not held back.
    bool AnySendable(const std::vector<std::string>& queued) const;

    // The request that carried `sent` was turned down for its size or form. Returns the key held
    // back when it carried a single record, else an empty text (a smaller request follows).
    std::string Rejected(const std::vector<std::string>& sent);

    bool IsHeld(const std::string& key) const { return _held.count(key) > 0; }
    std::size_t Limit() const { return _limit; }

private:
    std::size_t _limit = std::numeric_limits<std::size_t>::max();
    std::set<std::string> _held;
};

}  // namespace TavloGM
