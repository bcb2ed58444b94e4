// Cost of the stat store's hot paths: reading and writing a stat through PlayerData (no storage
// touched), and one save pass writing a single dirty stat to an in-memory settings store.

#include <memory>

#include <benchmark/benchmark.h>

#include "engine/storage/DeviceSettings.h"
#include "engine/storage/SettingsStore.h"
#include "engine/testing/TestWorld.h"
#include "game/flow/PlayerData.h"
#include "game/stats/PlayerStats.h"
#include "runtime/coroutine/CoroutineController.h"

namespace {

using Game::Scripts::Models::PlayerData;
using Plugins::OrvStats::PlayerStats;

// The stats and settings are static state, so each benchmark builds one of these to start fresh.
// The settings store must be in place before the stats are initialised, and the world outlives the
// destructor body because members are destroyed after it.
struct Store {
    Store() {
        engine::DeviceSettings::UseStore(std::make_shared<engine::SettingsStore>());
        PlayerData::ResetStats();
        PlayerStats::Initialize(PlayerData::Stats());
    }
    ~Store() {
        PlayerStats::Reset();
        TavloCoroutine::CoroutineController::Reset();
        engine::DeviceSettings::Reset();
    }
    engine::testing::TestWorld world;
};

void BM_GetCurrency(benchmark::State& state) {
    Store store;
    for (auto _ : state)
        benchmark::DoNotOptimize(PlayerData::CurrencyAmount());
}
BENCHMARK(BM_GetCurrency);

void BM_SetCurrencyChanging(benchmark::State& state) {
    Store store;
    int value = 0;
    for (auto _ : state) {
        PlayerData::SetCurrencyAmount(value);
        // Cycles through 0 to 1023 (1023 + 1 wraps to 0), so each write differs from the one
        // before it.
        value = (value + 1) & 1023;
    }
}
BENCHMARK(BM_SetCurrencyChanging);

void BM_SaveOneDirtyStat(benchmark::State& state) {
    Store store;
    int value = 0;
    for (auto _ : state) {
        // A changed value on each pass gives the save something to write.
        PlayerData::SetCurrencyAmount(++value & 1023);
        PlayerStats::SaveDirtyStats();
    }
}
BENCHMARK(BM_SaveOneDirtyStat);

// The loop sets no stat, so this is the cost of a save pass that finds nothing to do, a baseline
// for the benchmark above.
void BM_SaveNothingDirty(benchmark::State& state) {
    Store store;
    for (auto _ : state)
        PlayerStats::SaveDirtyStats();
}
BENCHMARK(BM_SaveNothingDirty);

}  // namespace

BENCHMARK_MAIN();
