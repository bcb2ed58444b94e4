// The stat store's load of stored values: whatever the device holds under the stats' keys (any kind
// of entry, any value, any text for the JSON-backed lists and dictionaries), loading never crashes,
// every numeric stat ends within its bounds and every key holds a value the next run reads back.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/storage/DeviceSettings.h"
#include "engine/storage/SettingsStore.h"
#include "engine/testing/TestWorld.h"
#include "game/flow/PlayerData.h"
#include "game/stats/BoundedStat.h"
#include "game/stats/CollectionStats.h"
#include "game/stats/DateStat.h"
#include "game/stats/PlayerStats.h"
#include "game/stats/StringStat.h"
#include "runtime/coroutine/CoroutineController.h"

namespace {

using Orvane::Plugins::OrvStats::Models::BaseStat;
using Orvane::Plugins::OrvStats::Models::DateStat;
using Orvane::Plugins::OrvStats::Models::FloatStat;
using Orvane::Plugins::OrvStats::Models::IntStat;
using Orvane::Plugins::OrvStats::Models::LongStat;
using Orvane::Plugins::OrvStats::Models::StringStat;
using Plugins::OrvStats::PlayerStats;
using Plugins::OrvStats::StatDictionary;

// The game's twelve stats and one of each other kind the store supports.
void Seed(StatDictionary& stats) {
    Game::Scripts::Models::PlayerData::ResetStats();
    for (const auto& [key, stat] : Game::Scripts::Models::PlayerData::Stats())
        stats.Add(key, stat);
    stats.Add("Volume", std::make_shared<FloatStat>(0.0f, 1.0f, 0.5f));
    stats.Add("Score", std::make_shared<LongStat>(-5, 1'000'000'000'000, 0));
    stats.Add("Name", std::make_shared<StringStat>("guest"));
    stats.Add("Seen", std::make_shared<DateStat>());
    stats.Add("Levels", std::make_shared<Plugins::OrvStats::Models::ListStat<int>>("[]"));
    stats.Add("Counts", std::make_shared<Plugins::OrvStats::Models::DictStat<std::string, int>>("{}"));
}

template <typename Stat>
bool WithinBounds(const BaseStat& stat) {
    const auto* bounded = dynamic_cast<const Stat*>(&stat);
    return !bounded || (bounded->Current >= bounded->Min && bounded->Current <= bounded->Max);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetTerminalEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    engine::testing::TestWorld world;
    auto store = std::make_shared<engine::SettingsStore>();
    engine::DeviceSettings::UseStore(store);
    StatDictionary stats;
    Seed(stats);
    std::vector<std::string> keys;
    for (const auto& [key, stat] : stats)
        keys.push_back(key);
    for (const std::string& key : keys) {
        switch (input.ConsumeIntegralInRange<int>(0, 4)) {
            case 0:
                break;  // nothing stored: the default is written
            case 1:
                store->SetInt(key, input.ConsumeIntegral<int>());
                break;
            case 2:
                store->SetFloat(key, input.ConsumeFloatingPoint<float>());
                break;
            case 3:
                store->SetString(key, input.ConsumeRandomLengthString(64));
                break;
            default:
                store->SetString(key, std::to_string(input.ConsumeIntegral<std::int64_t>()));
                break;
        }
    }
    PlayerStats::Initialize(stats);
    for (const auto& [key, stat] : stats) {
        if (!WithinBounds<IntStat>(*stat) || !WithinBounds<FloatStat>(*stat) ||
            !WithinBounds<LongStat>(*stat))
            __builtin_trap();
        if (!store->HasKey(key))
            __builtin_trap();
    }
    // The next run reads every value back as this one left it.
    PlayerStats::SaveDirtyStats();
    PlayerStats::Reset();
    StatDictionary again;
    Seed(again);
    PlayerStats::Initialize(again);
    for (const auto& [key, stat] : again)
        if (stat->ValueText() != stats.At(key).ValueText())
            __builtin_trap();
    PlayerStats::Reset();
    TavloCoroutine::CoroutineController::Reset();
    engine::DeviceSettings::Reset();
    return 0;
}
