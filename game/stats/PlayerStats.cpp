/*
 * Carries stat values between the adopted dictionary and the device settings. Initialize walks the
 * dictionary once, overlaying stored entries and writing the missing ones, then starts a routine
 * that repeats SaveDirtyStats. PopulateFromStoredSettings and SaveToStoredSettings are a pair:
 * they test the types in the same order and must agree on the form of each entry, or a saved value
 * is taken for unreadable at the next start and reset to its default. Loading a plain stat puts a
 * new object in the dictionary, so a reference taken before Initialize may point to a dropped one.
 */
#include "game/stats/PlayerStats.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <sstream>
#include <system_error>
#include <type_traits>

#include "engine/core/Exceptions.h"
#include "engine/storage/DeviceSettings.h"
#include "game/stats/BoolStat.h"
#include "game/stats/DateStat.h"
#include "game/stats/StringStat.h"
#include "runtime/coroutine/CoroutineController.h"

namespace Plugins::OrvStats {

namespace {

using engine::DeviceSettings;
using Orvane::Plugins::OrvStats::Models::BaseStat;
using Orvane::Plugins::OrvStats::Models::BoolStat;
using Orvane::Plugins::OrvStats::Models::DateStat;
using Orvane::Plugins::OrvStats::Models::FloatStat;
using Orvane::Plugins::OrvStats::Models::IntStat;
using Orvane::Plugins::OrvStats::Models::InvalidCastError;
using Orvane::Plugins::OrvStats::Models::LongStat;
using Orvane::Plugins::OrvStats::Models::StatTypeName;
using Orvane::Plugins::OrvStats::Models::StringStat;

// Fills "{0}" and "{1}" in one pass over the pattern, so braces inside a stored value (free text,
// JSON) are copied as they are and never taken for a placeholder.
std::string Format(std::string_view pattern, std::string_view first, std::string_view second) {
    std::string text;
    text.reserve(pattern.size() + first.size() + second.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const std::string_view rest = pattern.substr(i);
        if (rest.starts_with("{0}")) {
            text += first;
            i += 2;
        } else if (rest.starts_with("{1}")) {
            text += second;
            i += 2;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

// The device settings give the caller's default for a key holding another kind of entry, so reading
// with two different defaults tells an entry of the asked kind from any other.
std::optional<int> ReadInt(const std::string& key) {
    // With 7 stored both calls give 7; with a text stored they give 0 and 1, so the result is
    // nullopt. A stored 0 or 1 passes too, since it comes back twice.
    const int first = DeviceSettings::GetInt(key, 0);
    if (first != DeviceSettings::GetInt(key, 1))
        return std::nullopt;
    return first;
}

// A stored NaN also ends as nullopt, because it does not compare equal to itself.
std::optional<float> ReadFloat(const std::string& key) {
    const float first = DeviceSettings::GetFloat(key, 0.0f);
    if (first != DeviceSettings::GetFloat(key, 1.0f))
        return std::nullopt;
    return first;
}

// Empty text is a readable value here; the two defaults have to differ from each other, not from
// what is stored.
std::optional<std::string> ReadString(const std::string& key) {
    std::string first = DeviceSettings::GetString(key, "\x01");
    if (first != DeviceSettings::GetString(key, "\x02"))
        return std::nullopt;
    return first;
}

std::optional<std::int64_t> ReadLong(const std::string& key) {
    const auto text = ReadString(key);
    if (!text || text->empty())
        return std::nullopt;
    std::int64_t value = 0;
    const char* end = text->data() + text->size();
    auto [at, error] = std::from_chars(text->data(), end, value);
    // The number must fill the whole text: "12x" stops at the x, and a value beyond 64 bits sets
    // the error, so both give nullopt.
    if (error != std::errc() || at != end)
        return std::nullopt;
    return value;
}

// What a key holds, for a warning about an entry that could not be used.
std::string DescribeStored(const std::string& key) {
    if (const auto number = ReadInt(key))
        return "the integer " + std::to_string(*number);
    if (const auto number = ReadFloat(key))
        return "the number " + std::to_string(*number);
    if (const auto text = ReadString(key)) {
        constexpr std::size_t Shown = 40;
        return "the text \"" + text->substr(0, Shown) + (text->size() > Shown ? "...\"" : "\"");
    }
    return "an entry of another kind";
}

template <typename T>
std::string NumberText(T value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

}  // namespace

void PlayerStats::Initialize(StatDictionary& stats) {
    _stats = &stats;
    for (std::size_t i = 0; i < _stats->Count(); ++i) {
        const auto& [key, stat] = _stats->EntryAt(i);
        if (DeviceSettings::HasKey(key)) {
            // Loading may swap the stat of this very entry, but Replace leaves the key string and
            // the position alone, so the reference and the index stay good.
            PopulateFromStoredSettings(key);
        } else {
            SaveToStoredSettings(key, stat->GetStatType());
        }
    }
    TavloCoroutine::CoroutineController::StartCoroutine(SaveTimerCoroutine(), SaveRoutineKey, true);
}

// False before Initialize, where Get and Set throw instead. A key registered with a null stat
// counts as present here, yet Lookup reports it as missing.
bool PlayerStats::HasStat(std::string_view key) {
    return _stats && _stats->ContainsKey(key);
}

// The reference is good until the entry is replaced, so it is to be used at once and not kept.
BaseStat& PlayerStats::Lookup(std::string_view key) {
    if (!_stats)
        throw engine::InvalidOperationError("PlayerStats is used before Initialize");
    try {
        return _stats->At(key);
    } catch (const engine::KeyNotFoundError&) {
        Log.Error(std::string(key) + " does NOT exist in DefaultPlayerStats.");
        throw;
    }
}

void PlayerStats::SaveDirtyStats() {
    if (!_stats)
        return;
    for (std::size_t i = 0; i < _stats->Count(); ++i) {
        // Tested by reference first, so clean stats cost no copy of key and pointer.
        if (const auto& entry = _stats->EntryAt(i); !entry.second || !entry.second->IsDirty())
            continue;
        // Copies: the entry could be replaced while the stat is written.
        const auto [key, stat] = _stats->EntryAt(i);
        SaveToStoredSettings(key, stat->GetStatType());
        // Cleared after the write, so a stat whose save throws stays dirty.
        stat->SetIsDirty(false);
        Log.Debug(Format(" {0} stat saved as {1}", key, StatTypeName(stat->GetStatType())),
                  "SaveTimerCoroutine");
    }
}

// Changes not yet saved are not written; afterwards HasStat gives false and Get throws until the
// next Initialize.
void PlayerStats::Reset() {
    TavloCoroutine::CoroutineController::StopCoroutine(SaveRoutineKey);
    _stats = nullptr;
}

// Saves first and then waits, and has no exit of its own: Reset or a restart ends it.
engine::Routine PlayerStats::SaveTimerCoroutine() {
    for (;;) {
        SaveDirtyStats();
        co_yield engine::WaitForSecondsRealtime{SavePeriod};
    }
}

void PlayerStats::ReplaceUnreadable(const std::string& key, const std::string& expected) {
    // Loading has not replaced the stat yet, so this is still the one the dictionary came with.
    // The stored entry is described before the save below writes over it.
    auto& stat = _stats->At(key);
    Log.Warning("Stored value of " + key + " is not a readable " + expected + " (found " +
                DescribeStored(key) + "); the default " + stat.ValueText() + " is used.");
    SaveToStoredSettings(key, stat.GetStatType());
}

template <typename Stat, typename T>
void PlayerStats::ReplaceBounded(const std::string& key, const Stat& old, T stored) {
    // A stored value the stat could never have been set to is brought within its bounds, as a
    // write would be (a value that is not a number at all falls back to the default), and stored so.
    bool isNumber = true;
    // std::clamp would hand a NaN back unchanged, so it has to be told apart first.
    if constexpr (std::is_floating_point_v<T>)
        isNumber = !std::isnan(stored);
    const bool inRange = isNumber && stored >= old.Min && stored <= old.Max;
    // With bounds [0, 100], a stored 40 is taken as it is and nothing is written; 250 becomes 100
    // and -5 becomes 0, each with a warning and a save.
    const T value = inRange ? stored : isNumber ? std::clamp(stored, old.Min, old.Max) : old.Current;
    _stats->Replace(key, std::make_shared<Stat>(old.Min, old.Max, value));
    if (inRange)
        return;
    Log.Warning("Stored value of " + key + " is " + NumberText(stored) + ", outside [" + NumberText(old.Min) +
                ", " + NumberText(old.Max) + "]; " + NumberText(value) + " is used.");
    SaveToStoredSettings(key, _stats->At(key).GetStatType());
}

void PlayerStats::PopulateFromStoredSettings(const std::string& key) {
    Log.Debug("Populating " + key);
    // This shared pointer keeps the old stat alive after Replace lets go of it; ReplaceBounded
    // still reads its bounds for the warning.
    const auto old = _stats->Find(key);
    const std::type_index type = old->GetStatType();
    const char* loaded = "Value {0} with Key {1} Loaded";

    if (type == typeid(std::int32_t)) {
        const auto stored = ReadInt(key);
        if (!stored)
            return ReplaceUnreadable(key, "int");
        ReplaceBounded(key, dynamic_cast<IntStat&>(*old), *stored);
    } else if (type == typeid(float)) {
        const auto stored = ReadFloat(key);
        if (!stored)
            return ReplaceUnreadable(key, "float");
        ReplaceBounded(key, dynamic_cast<FloatStat&>(*old), *stored);
    } else if (type == typeid(std::string)) {
        const auto stored = ReadString(key);
        if (!stored)
            return ReplaceUnreadable(key, "string");
        _stats->Replace(key, std::make_shared<StringStat>(*stored));
    } else if (old->IsObservable()) {
        const auto stored = ReadString(key);
        // Collection stats are refilled in place and not replaced. Text that Reconstruct refuses
        // leaves the value as it was, so the default can be written back.
        if (!stored || !dynamic_cast<StringStat&>(*old).Reconstruct(*stored))
            return ReplaceUnreadable(key, StatTypeName(type));
    } else if (type == typeid(bool)) {
        const auto stored = ReadInt(key);
        if (!stored)
            return ReplaceUnreadable(key, "bool");
        _stats->Replace(key, std::make_shared<BoolStat>(*stored != 0));
    } else if (type == typeid(std::int64_t)) {
        const auto stored = ReadLong(key);
        if (!stored)
            return ReplaceUnreadable(key, "long");
        ReplaceBounded(key, dynamic_cast<LongStat&>(*old), *stored);
        loaded = "Value {0} with key {1} Loaded";
    } else if (type == typeid(TavloUtils::DateTime)) {
        const auto stored = ReadLong(key);
        if (!stored)
            return ReplaceUnreadable(key, "DateTime");
        std::int64_t ticks = *stored;
        // A number that is no valid tick count is tried as the binary form, and FromBinary fills
        // ticks from it. The entry keeps the old form until this stat is next saved, which writes
        // ticks.
        if (!DateStat::IsValidTicks(ticks)) {
            Log.Debug("Incoming value was saved as Binary");
            if (!DateStat::FromBinary(*stored, ticks))
                return ReplaceUnreadable(key, "DateTime");
        }
        _stats->Replace(key, std::make_shared<DateStat>(ticks));
        loaded = "Value {0} with key {1} Loaded";
    } else {
        // Thrown out of Initialize: the entries after this one are not loaded and the periodic
        // save is not started.
        throw InvalidCastError(
            Format("Wrong Type {0} in default player data dictionary ", StatTypeName(type), ""));
    }
    Log.Debug(Format(loaded, _stats->At(key).ValueText(), key));
}

void PlayerStats::SaveToStoredSettings(const std::string& key, std::type_index type) {
    auto& stat = _stats->At(key);
    if (type == typeid(std::int32_t)) {
        DeviceSettings::SetInt(key, stat.Get<std::int32_t>());
    } else if (type == typeid(float)) {
        DeviceSettings::SetFloat(key, stat.Get<float>());
    } else if (type == typeid(std::string)) {
        DeviceSettings::SetString(key, stat.Get<std::string>());
    } else if (stat.IsObservable()) {
        // Reached by stats whose type is not string, so the JSON text is read from Current and not
        // through Get.
        DeviceSettings::SetString(key, dynamic_cast<StringStat&>(stat).Current);
    } else if (type == typeid(bool)) {
        DeviceSettings::SetInt(key, stat.Get<bool>() ? 1 : 0);
    } else if (type == typeid(std::int64_t)) {
        DeviceSettings::SetString(key, std::to_string(stat.Get<std::int64_t>()));
    } else if (stat.GetStatType() == typeid(TavloUtils::DateTime)) {
        DeviceSettings::SetString(key, std::to_string(DateStat::ToTicks(stat.Get<TavloUtils::DateTime>())));
    } else {
        throw InvalidCastError(
            Format("Wrong Type {0} in default player data dictionary ", StatTypeName(type), ""));
    }
    Log.Debug(Format("Value {0} with Key {1} Saved", stat.ValueText(), key), "SaveToStoredSettings");
}

}  // namespace Plugins::OrvStats
