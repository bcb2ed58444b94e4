/*
 * Picks which stored keys one request carries and shrinks that choice when a request is turned
 * down. Rejected changes the limit and the held set that Pick reads, so a refusal takes effect at
 * the next Pick.
 */
#include "gm/core/BatchLimit.h"

#include <algorithm>

namespace TavloGM {

std::vector<std::string> BatchLimit::Pick(const std::vector<std::string>& queued) const {
    std::vector<std::string> batch;
    for (const std::string& key : queued) {
        if (batch.size() >= _limit)
            break;
        if (!IsHeld(key))
            batch.push_back(key);
    }
    return batch;
}

bool BatchLimit::AnySendable(const std::vector<std::string>& queued) const {
    return std::any_of(queued.begin(), queued.end(), [this](const std::string& key) { return !IsHeld(key); });
}

std::string BatchLimit::Rejected(const std::vector<std::string>& sent) {
    if (sent.size() > 1) {
        // Rounded up: 5 sent keys give a limit of 3, then 2, then 1. The min keeps a late refusal
        // of a larger request from raising the limit again.
        _limit = std::min(_limit, sent.size() / 2 + sent.size() % 2);
        return {};
    }
    if (sent.empty())
        return {};
    _held.insert(sent.front());
    return sent.front();
}

}  // namespace TavloGM
