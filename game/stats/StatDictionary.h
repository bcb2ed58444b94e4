#pragma once
// The store's table of stats by key, kept in registration order (saves and loads walk it in that
// order). Entries can be replaced in place, which is how loading swaps in freshly built stats.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/stats/BaseStat.h"

namespace Plugins::OrvStats {

class StatDictionary {
public:
    using StatPtr = std::shared_ptr<Orvane::Plugins::OrvStats::Models::BaseStat>;
    using Entry = std::pair<std::string, StatPtr>;

    StatDictionary() = default;
    StatDictionary(std::initializer_list<Entry> entries);

    // Adds a key at the end; a key already present keeps its place and takes the new stat.
    void Add(std::string key, StatPtr stat);
    // Replaces the stat under an existing key (KeyNotFoundError when missing).
    void Replace(std::string_view key, StatPtr stat);
    void Clear();

    bool ContainsKey(std::string_view key) const { return _index.find(key) != _index.end(); }
    // The stat under `key`; KeyNotFoundError when missing.
    Orvane::Plugins::OrvStats::Models::BaseStat& At(std::string_view key) const;
    StatPtr Find(std::string_view key) const;

    std::size_t Count() const { return _entries.size(); }
    const Entry& EntryAt(std::size_t index) const { return _entries.at(index); }
    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }

private:
    std::vector<Entry> _entries;
    std::map<std::string, std::size_t, std::less<>> _index;
};

}  // namespace Plugins::OrvStats
