/*
 * Holds the entries in a vector for their order and a map from key to position for lookup. Single
 * entries are never removed, so the stored positions stay right; Clear empties both together.
 */
#include "game/stats/StatDictionary.h"

#include "engine/core/Exceptions.h"

namespace Plugins::OrvStats {

StatDictionary::StatDictionary(std::initializer_list<Entry> entries) {
    for (const auto& [key, stat] : entries)
        Add(key, stat);
}

void StatDictionary::Add(std::string key, StatPtr stat) {
    if (auto found = _index.find(key); found != _index.end()) {
        _entries[found->second].second = std::move(stat);
        return;
    }
    // The size before the append is the new entry's position, and the key is copied into the map
    // before the next line moves it away.
    _index.emplace(key, _entries.size());
    _entries.emplace_back(std::move(key), std::move(stat));
}

void StatDictionary::Replace(std::string_view key, StatPtr stat) {
    auto found = _index.find(key);
    if (found == _index.end())
        throw engine::KeyNotFoundError("The given key '" + std::string(key) +
                                       "' was not present in the stats.");
    _entries[found->second].second = std::move(stat);
}

void StatDictionary::Clear() {
    _entries.clear();
    _index.clear();
}

Orvane::Plugins::OrvStats::Models::BaseStat& StatDictionary::At(std::string_view key) const {
    auto found = _index.find(key);
    // A key with a null stat counts as missing here; Find gives null for both cases.
    if (found == _index.end() || !_entries[found->second].second)
        throw engine::KeyNotFoundError("The given key '" + std::string(key) +
                                       "' was not present in the stats.");
    return *_entries[found->second].second;
}

StatDictionary::StatPtr StatDictionary::Find(std::string_view key) const {
    auto found = _index.find(key);
    return found == _index.end() ? nullptr : _entries[found->second].second;
}

}  // namespace Plugins::OrvStats
