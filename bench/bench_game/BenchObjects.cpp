// The scene-object side of a level's food, apart from the physics simulation and the game around
// it: N food items (sushi, cookies and macarons in turn) instantiated from their prefabs in piles
// of 30 under one food root, in a bare test world, then taken down again.
//
//   BM_EdibleObjects/N   spawn_ms: main-thread CPU time of instantiating the items, and
//                        allocs_per_item: the heap allocations that makes per item;
//                        destroy_ms: of destroying the food root and the frame that frees it (what
//                        leaving a level costs), each the best of a few rounds in one world;
//                        world_teardown_ms: of dropping a world that still holds them all (what
//                        quitting or a new run costs)
//
// Run pinned to one core: taskset -c 3 bench_game --benchmark_filter=EdibleObjects

#include <algorithm>
#include <memory>

#include <benchmark/benchmark.h>

#include "bench/bench_game/BenchRun.h"
#include "engine/content/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/testing/AllocationCounter.h"
#include "engine/testing/TestWorld.h"
#include "game/character/CharacterPrefabs.h"

namespace {

using Game::Scripts::Character::CharacterPrefabs;
using Game::Scripts::Character::EdibleType;

constexpr int kPerPile = 30;
constexpr int kRounds = 3;

// Makes `items` food items under a new root in the current world and returns the root.
engine::GameObject* SpawnFood(engine::World& world, int items) {
    const engine::Prefab* kinds[] = {
        engine::Resources::Load(CharacterPrefabs::EdiblePath(EdibleType::Sushi)),
        engine::Resources::Load(CharacterPrefabs::EdiblePath(EdibleType::Cookie)),
        engine::Resources::Load(CharacterPrefabs::EdiblePath(EdibleType::Macaron))};
    engine::GameObject* root = world.CreateGameObject("Edibles");
    engine::GameObject* pile = nullptr;
    for (int i = 0; i < items; ++i) {
        if (i % kPerPile == 0) {
            pile = world.CreateGameObject("Pile", root->GetTransform());
            pile->GetTransform()->SetLocalPosition({static_cast<float>(i / kPerPile % 40) * 6.0f, 0,
                                                    static_cast<float>(i / kPerPile / 40) * 6.0f});
        }
        const int slot = i % kPerPile;
        const glm::vec3 at{static_cast<float>(slot % 6) * 0.7f, 0.3f, static_cast<float>(slot / 6) * 0.7f};
        kinds[(i / kPerPile) % 3]->Instantiate(at, glm::quat(1, 0, 0, 0), pile->GetTransform());
    }
    return root;
}

void BM_EdibleObjects(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    engine::Log::SetTerminalEnabled(false);
    CharacterPrefabs::Register();
    double spawn = 0, destroy = 0, teardown = 0, allocs = 0;
    for (auto _ : state) {
        auto world = std::make_unique<engine::testing::TestWorld>(1.0 / 60.0);
        // Once beforehand, so the shared meshes and materials are made and the heap has grown
        // outside the figures; then the best of a few rounds, as the machine's noise only adds.
        engine::GameObject::DestroyImmediate(SpawnFood(world->GetWorld(), items));
        world->Step();
        spawn = destroy = 1e9;
        for (int round = 0; round < kRounds; ++round) {
            const engine::testing::AllocationScope allocations;
            double start = bench::ThreadCpuSeconds();
            engine::GameObject* root = SpawnFood(world->GetWorld(), items);
            spawn = std::min(spawn, bench::ThreadCpuSeconds() - start);
            allocs = static_cast<double>(allocations.Count()) / items;
            start = bench::ThreadCpuSeconds();
            engine::GameObject::DestroyImmediate(root);
            world->Step();
            destroy = std::min(destroy, bench::ThreadCpuSeconds() - start);
        }
        SpawnFood(world->GetWorld(), items);
        const double start = bench::ThreadCpuSeconds();
        world.reset();
        teardown = bench::ThreadCpuSeconds() - start;
    }
    engine::Resources::Clear();
    engine::Log::SetTerminalEnabled(true);
    state.counters["items"] = items;
    state.counters["spawn_ms"] = spawn * 1e3;
    state.counters["allocs_per_item"] = allocs;
    state.counters["destroy_ms"] = destroy * 1e3;
    state.counters["world_teardown_ms"] = teardown * 1e3;
}

}  // namespace

BENCHMARK(BM_EdibleObjects)->Arg(3000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);
