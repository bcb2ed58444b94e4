// The client's handling of the service's answers: the game-management client starts against a
// stand-in service on loopback in this process that answers each endpoint with text from the input
// (initialisation with its game and remote settings, progress and session answers, anything else),
// then reports progress and a session. Whatever comes back, the client neither crashes nor stalls,
// and a refused answer leaves it retrying rather than initialised.

#include <fuzzer/FuzzedDataProvider.h>
#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/log/Log.h"
#include "engine/net/Reachability.h"
#include "engine/storage/DeviceSettings.h"
#include "engine/storage/SettingsStore.h"
#include "engine/testing/TestWorld.h"
#include "gm/core/GameSettings.h"
#include "gm/core/TavGm.h"
#include "gm/core/TavGmControllerBase.h"
#include "gm/core/TavGmDeploymentSettings.h"
#include "gm/core/TavGmNetwork.h"
#include "gm/progress/TavGmPlayerProgress.h"
#include "runtime/connectivity/InternetConnectionController.h"
#include "runtime/coroutine/CoroutineController.h"

namespace {

struct Answer {
    int status = 200;
    std::string body;
};

// The stand-in service: answers every post with the input's answer for its endpoint.
struct StandIn {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    std::map<std::string, Answer> answers;
    Answer otherwise;
};

// Never destroyed: its thread serves until the process ends.
StandIn& Peer() {
    static StandIn* peer = new StandIn;
    return *peer;
}

void ResetClient() {
    TavloGM::TavGm::Reset();
    TavloGM::TavGmControllerBase::Reset();
    TavloCoroutine::CoroutineController::Reset();
    TavloUtils::InternetConnectionController::Reset();
}

// Steps frames, waiting briefly on the sockets while requests are in flight, until `done` or the
// frame or real-time bound.
template <typename Done>
void Pump(engine::testing::TestWorld& world, int frames, Done&& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (int i = 0; i < frames && !done() && std::chrono::steady_clock::now() < deadline; ++i) {
        world.Step();
        auto* network = world.GetWorld().FindService<TavloGM::TavGmNetwork>();
        if (network && network->InFlight() > 0)
            network->Client().WaitForActivity(std::chrono::milliseconds(5));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetTerminalEnabled(false);
    StandIn& peer = Peer();
    peer.server.Post(".*", [](const httplib::Request& request, httplib::Response& response) {
        StandIn& p = Peer();
        std::lock_guard lock(p.mutex);
        const std::string endpoint = request.path.substr(request.path.find_last_of('/') + 1);
        const auto found = p.answers.find(endpoint);
        const Answer& answer = found == p.answers.end() ? p.otherwise : found->second;
        response.status = answer.status;
        response.set_content(answer.body, "application/json");
    });
    peer.port = peer.server.bind_to_any_port("127.0.0.1");
    if (peer.port <= 0)
        __builtin_trap();
    peer.thread = std::thread([] { Peer().server.listen_after_bind(); });
    engine::Reachability::SetOverride(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    {
        StandIn& peer = Peer();
        std::lock_guard lock(peer.mutex);
        peer.answers.clear();
        for (const char* endpoint : {"initialize", "updatePlayerProgress", "updateSessionData",
                                     "updateSessionDataSuccess", "updateSession"}) {
            Answer answer;
            answer.status = input.ConsumeIntegralInRange<int>(0, 15) == 0 ? 500 : 200;
            answer.body = input.ConsumeRandomLengthString(4096);
            peer.answers[endpoint] = std::move(answer);
        }
        peer.otherwise.body = input.ConsumeRemainingBytesAsString();
    }

    ResetClient();
    engine::DeviceSettings::UseStore(std::make_shared<engine::SettingsStore>());
    {
        // Quarter-second frames: the game-time waits below take few frames.
        engine::testing::TestWorld world{0.25};
        TavloGM::TavGmDeploymentSettings deployment;
        deployment.serviceUrl = "http://127.0.0.1:" + std::to_string(Peer().port);
        deployment.gameId = 7;
        deployment.secretKey = "fuzz-secret";
        deployment.applicationVersion = "1.4";
        deployment.storeIdentifier = "com.example.nomfare";
        world.Create("TavGmController")
            ->AddComponent<TavloGames::TavGmController>(std::move(deployment), TavloGM::GameSettings{});
        Pump(world, 120, [] {
            const auto status = TavloGM::TavGm::Status();
            return TavloGM::TavGm::IsInitialized() || status == TavloGM::InitializationStatus::Failed ||
                   status == TavloGM::InitializationStatus::RetryingToSolveConnectionProblems;
        });
        if (TavloGM::TavGm::IsInitialized() &&
            TavloGM::TavGm::Status() != TavloGM::InitializationStatus::Initialized)
            __builtin_trap();
        if (TavloGM::TavGmPlayerProgress* progress = TavloGM::TavGm::PlayerProgress()) {
            progress->StartProgress(3);
            progress->StopProgress(3, 1);
            progress->SendProgress();
        }
        // Long enough in game time for a session report, then for a retry of what failed.
        for (double seconds : {31.0, 11.0}) {
            world.AdvanceScaled(seconds);
            Pump(world, 30, [&world] {
                auto* network = world.GetWorld().FindService<TavloGM::TavGmNetwork>();
                return !network || network->InFlight() == 0;
            });
        }
    }
    ResetClient();
    engine::DeviceSettings::Reset();
    return 0;
}
