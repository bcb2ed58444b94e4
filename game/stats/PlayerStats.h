#pragma once
// The persistent stat store: it adopts a dictionary of stats with their defaults, overlays what the
// device has stored, and writes back only the stats that changed, every 15 seconds of real time and
// whenever SaveDirtyStats is called (on pause and quit). Reads and writes go through the dictionary;
// storage is touched only by loads and saves.
//
// Stored entries, one per key: int stats as integer entries, float stats as float entries, string
// and collection stats as string entries (collections as their JSON text), bool stats as integer
// entries 0/1, long and date stats as string entries holding the decimal number (the tick count for
// dates), since the device settings have no 64-bit entry. A stored entry of the wrong kind, or one
// that cannot be read, is logged and replaced by the stat's default.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>

#include "engine/routine/Routine.h"
#include "game/stats/BoundedStat.h"
#include "game/stats/CustomStatException.h"
#include "game/stats/StatDictionary.h"
#include "runtime/log/TavLog.h"

namespace Plugins::OrvStats {

class PlayerStats {
public:
    PlayerStats() = delete;

    // The store's logger, "PlayerStats" at threshold Info.
    static inline TavloLog::TavLog Log{"PlayerStats", TavloLog::DebugLevels::Info};

    // Seconds of real time between two periodic saves.
    static constexpr float SavePeriod = 15.0f;
    // Key of the periodic save routine in the frame-routine scheduler.
    static constexpr const char* SaveRoutineKey = "PlayerStats.SaveTimer";

    // Adopts `stats` (kept by reference: entries the store replaces are visible through it), loads
    // every key the device holds, writes the default of every key it does not, and starts the
    // periodic save. Calling it again adopts the new dictionary and restarts the routine.
    static void Initialize(StatDictionary& stats);

    static bool HasStat(std::string_view key);

    // The value of the stat under `key`. An unknown key is logged and the lookup failure
    // (engine::KeyNotFoundError) reaches the caller; a wrong T fails with InvalidCastError.
    template <typename T>
    static T Get(std::string_view key) {
        return Lookup(key).Get<T>();
    }
    // Writes the stat under `key` (clamped to its bounds, marked dirty when it changed); storage is
    // not touched here. Failures as for Get.
    template <typename T>
    static void Set(std::string_view key, const T& value) {
        (void)Lookup(key).Set<T>(value);
    }

    // The bounds of an int, float or long stat; T must be the stat's type. Any other T fails with
    // CustomStatException.
    template <typename T>
    static T GetMin(std::string_view key) {
        if constexpr (IsBounded<T>)
            return Bounded<T>(key).Min;
        else
            throw CustomStatException(Orvane::Plugins::OrvStats::Models::StatTypeName<T>());
    }
    template <typename T>
    static T GetMax(std::string_view key) {
        if constexpr (IsBounded<T>)
            return Bounded<T>(key).Max;
        else
            throw CustomStatException(Orvane::Plugins::OrvStats::Models::StatTypeName<T>());
    }

    // Writes every dirty stat now, in dictionary order, and marks it clean.
    static void SaveDirtyStats();

    // Stops the periodic save and forgets the dictionary, for tests that start from a fresh store.
    static void Reset();

private:
    static Orvane::Plugins::OrvStats::Models::BaseStat& Lookup(std::string_view key);

    template <typename T>
    static constexpr bool IsBounded =
        std::is_same_v<T, std::int32_t> || std::is_same_v<T, float> || std::is_same_v<T, std::int64_t>;

    template <typename T>
    static Orvane::Plugins::OrvStats::Models::BoundedStat<T>& Bounded(std::string_view key) {
        auto& stat = Lookup(key);
        stat.ValidateType(typeid(T));
        auto* bounded = dynamic_cast<Orvane::Plugins::OrvStats::Models::BoundedStat<T>*>(&stat);
        if (!bounded)
            throw Orvane::Plugins::OrvStats::Models::InvalidCastError("Stat " + std::string(key) +
                                                                      " has no bounds");
        return *bounded;
    }

    static void PopulateFromStoredSettings(const std::string& key);
    static void SaveToStoredSettings(const std::string& key, std::type_index type);
    // Logs an unreadable stored entry and writes the stat's default over it.
    static void ReplaceUnreadable(const std::string& key, const std::string& expected);
    // Loads a numeric stat, bringing a stored value outside its bounds within them with a warning.
    template <typename Stat, typename T>
    static void ReplaceBounded(const std::string& key, const Stat& old, T stored);
    static engine::Routine SaveTimerCoroutine();

    static inline StatDictionary* _stats = nullptr;
};

}  // namespace Plugins::OrvStats
