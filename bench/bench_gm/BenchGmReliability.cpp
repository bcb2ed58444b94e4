// Reliability of the game-management client against the local service with injected faults,
// reported as counters:
//   InitialisationUnderRandomFaults: fresh client runs until 1,000 initialisation attempts have been
//     made, each attempt meeting a random fault (status, broken body, return code, dropped
//     connection, delay) until the service "recovers" after a random number of faulty attempts.
//     Counts runs, attempts, runs whose gate opened, runs that ended Initialized, and failures.
//   FrameDuringStalledRequest: frame times while an initialisation request stalls for about five
//     seconds at the service, against as many frames with nothing in flight in the same run: the
//     median and the 99th percentile of each, over the same number of frames, and the frame that
//     received the answer on its own.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/log/Log.h"
#include "engine/net/Reachability.h"
#include "engine/storage/DeviceSettings.h"
#include "engine/storage/SettingsStore.h"
#include "engine/testing/TestWorld.h"
#include "gm/core/TavGm.h"
#include "gm/core/TavGmControllerBase.h"
#include "gm/core/TavGmNetwork.h"
#include "gm/service/GmService.h"
#include "runtime/connectivity/InternetConnectionController.h"
#include "runtime/coroutine/CoroutineController.h"

namespace {

using namespace TavloGM;
using Clock = std::chrono::steady_clock;

constexpr const char* kSecret = "bench-secret";

void ResetClient() {
    TavGm::Reset();
    TavGmControllerBase::Reset();
    TavloCoroutine::CoroutineController::Reset();
    TavloUtils::InternetConnectionController::Reset();
}

std::unique_ptr<gmservice::GmService> StartService() {
    gmservice::ServiceConfig config;
    std::string error;
    gmservice::ServiceConfig::FromText(std::string(R"({"games": [{"gameId": 9, "secretKey": ")") + kSecret +
                                           R"(", "gameSettings": {"trackProgress": true}, "settings": {}}]})",
                                       config, error);
    auto service = std::make_unique<gmservice::GmService>(gmservice::ServiceOptions{}, std::move(config));
    if (!service->Start(error))
        return nullptr;
    return service;
}

TavGmDeploymentSettings Deployment(const gmservice::GmService& service) {
    TavGmDeploymentSettings deployment;
    deployment.serviceUrl = service.BaseUrl();
    deployment.gameId = 9;
    deployment.secretKey = kSecret;
    deployment.applicationVersion = "1.0";
    return deployment;
}

struct Environment {
    Environment() {
        engine::Log::SetTerminalEnabled(false);
        engine::Reachability::SetOverride(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    }
    ~Environment() {
        ResetClient();
        engine::Reachability::ClearOverride();
        engine::DeviceSettings::Reset();
        engine::Log::SetTerminalEnabled(true);
    }
};

gmservice::Fault RandomFault(std::mt19937& random) {
    gmservice::Fault fault;
    fault.count = 1;
    switch (std::uniform_int_distribution<int>(0, 6)(random)) {
        case 0:
            fault.kind = gmservice::FaultKind::Status;
            fault.status = 500;
            break;
        case 1:
            fault.kind = gmservice::FaultKind::Status;
            fault.status = 404;
            break;
        case 2:
            fault.kind = gmservice::FaultKind::Malformed;
            break;
        case 3:
            fault.kind = gmservice::FaultKind::Truncated;
            break;
        case 4:
            fault.kind = gmservice::FaultKind::ReturnCode;
            fault.returnCode = 3;
            break;
        case 5:
            fault.kind = gmservice::FaultKind::ReturnCode;
            fault.returnCode = -1;
            break;
        default:
            fault.kind = gmservice::FaultKind::Drop;
            break;
    }
    fault.delayMs = std::uniform_int_distribution<int>(0, 20)(random);
    return fault;
}

void InitialisationUnderRandomFaults(benchmark::State& state) {
    Environment environment;
    auto service = StartService();
    if (!service) {
        state.SkipWithError("the local service did not start");
        return;
    }
    std::mt19937 random(20270101);
    double runs = 0, attempts = 0, gateOpened = 0, initialised = 0, failures = 0;
    for (auto _ : state) {
        while (attempts < 1000) {
            ResetClient();
            engine::DeviceSettings::UseStore(std::make_shared<engine::SettingsStore>());
            auto world = std::make_unique<engine::testing::TestWorld>();
            const std::size_t before = service->RequestCount("initialize");
            int faultyLeft = std::uniform_int_distribution<int>(0, 5)(random);
            // Just before each attempt goes out, the service gets its next fault, until it recovers.
            TavGm::StatusChanged.Add([&](InitializationStatus status) {
                if (status == InitializationStatus::Initializing && faultyLeft-- > 0)
                    service->Faults().Set("initialize", RandomFault(random));
            });
            bool ok = true;
            try {
                engine::GameObject* object = world->Create("TavGmController");
                object->AddComponent<TavloGames::TavGmController>(Deployment(*service), GameSettings{});
                const auto deadline = Clock::now() + std::chrono::seconds(60);
                while (!(TavGm::IsInitialized() && TavGmControllerBase::IsInitialized()) &&
                       Clock::now() < deadline) {
                    world->Step();
                    auto* network = world->GetWorld().FindService<TavGmNetwork>();
                    if (network && network->InFlight() > 0)
                        network->Client().WaitForActivity(std::chrono::milliseconds(5));
                }
            } catch (...) {
                ok = false;
            }
            runs += 1;
            attempts += static_cast<double>(service->RequestCount("initialize") - before);
            gateOpened += TavGmControllerBase::IsInitialized() ? 1 : 0;
            initialised += TavGm::IsInitialized() ? 1 : 0;
            failures += ok ? 0 : 1;
            world.reset();
            service->Faults().ClearAll();
        }
    }
    state.counters["runs"] = runs;
    state.counters["attempts"] = attempts;
    state.counters["gate_opened_runs"] = gateOpened;
    state.counters["initialized_runs"] = initialised;
    state.counters["crashed_runs"] = failures;
}
BENCHMARK(InitialisationUnderRandomFaults)->Iterations(1)->Unit(benchmark::kSecond);

void FrameDuringStalledRequest(benchmark::State& state) {
    Environment environment;
    auto service = StartService();
    if (!service) {
        state.SkipWithError("the local service did not start");
        return;
    }
    std::vector<double> stalled, idle;  // ms per frame, while waiting and with nothing in flight
    double answerFrame = 0;
    for (auto _ : state) {
        ResetClient();
        engine::DeviceSettings::UseStore(std::make_shared<engine::SettingsStore>());
        auto world = std::make_unique<engine::testing::TestWorld>();
        gmservice::Fault stall;
        stall.kind = gmservice::FaultKind::None;
        stall.delayMs = 4800;  // just inside the first attempt's five-second limit
        stall.count = 1;
        service->Faults().Set("initialize", stall);
        engine::GameObject* object = world->Create("TavGmController");
        object->AddComponent<TavloGames::TavGmController>(Deployment(*service), GameSettings{});
        auto timeFrame = [&] {
            const auto start = Clock::now();
            world->Step();
            return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        };
        world->Step(2);  // the request goes out
        auto inFlight = [&] {
            auto* network = world->GetWorld().FindService<TavGmNetwork>();
            return network && network->InFlight() > 0;
        };
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        stalled.clear();
        idle.clear();
        while (inFlight() && Clock::now() < deadline)
            stalled.push_back(timeFrame());
        // The frame that delivers the answer also judges it and settles the remote settings: it is
        // reported on its own, the frames before it show what the waiting costs.
        if (!stalled.empty()) {
            answerFrame = stalled.back();
            stalled.pop_back();
        }
        for (int i = 0; i < 2; ++i)
            world->Step();
        const auto idleEnd = Clock::now() + std::chrono::seconds(20);
        while (idle.size() < stalled.size() && Clock::now() < idleEnd && !inFlight())
            idle.push_back(timeFrame());
        world.reset();
    }
    // The same number of frames on both sides, so the percentiles compare like with like.
    const std::size_t frames = std::min(stalled.size(), idle.size());
    stalled.resize(frames);
    idle.resize(frames);
    const auto percentile = [](std::vector<double> ms, double p) {
        if (ms.empty())
            return 0.0;
        std::sort(ms.begin(), ms.end());
        const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(ms.size())));
        return ms[std::min(ms.size(), std::max<std::size_t>(rank, 1)) - 1];
    };
    const double stalledP99 = percentile(stalled, 0.99), idleP99 = percentile(idle, 0.99);
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["stalled_p50_ms"] = percentile(stalled, 0.5);
    state.counters["stalled_p99_ms"] = stalledP99;
    state.counters["idle_p50_ms"] = percentile(idle, 0.5);
    state.counters["idle_p99_ms"] = idleP99;
    state.counters["p99_ratio"] = idleP99 > 0 ? stalledP99 / idleP99 : 0;
    state.counters["answer_frame_ms"] = answerFrame;
}
BENCHMARK(FrameDuringStalledRequest)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
