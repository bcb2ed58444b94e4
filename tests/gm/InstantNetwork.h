#pragma once
// Frames for timed client tests in which answers from the local service take no simulated time:
// before each frame, requests in flight are waited for on their sockets (bounded in real time) and
// their answers delivered, so a slow machine does not stretch the game-time schedule of a test.

#include <chrono>

#include "engine/testing/TestWorld.h"
#include "gm/core/TavGmNetwork.h"

namespace gmtest {

template <typename Done>
bool StepWithInstantNetwork(engine::testing::TestWorld& world, Done&& done,
                            std::chrono::milliseconds limit = std::chrono::seconds(60),
                            std::chrono::milliseconds perFrame = std::chrono::seconds(2)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (auto* network = world.GetWorld().FindService<TavloGM::TavGmNetwork>()) {
            const auto frameDeadline = std::chrono::steady_clock::now() + perFrame;
            while (network->InFlight() > 0 && std::chrono::steady_clock::now() < frameDeadline) {
                network->Client().WaitForActivity(std::chrono::milliseconds(5));
                network->Client().Poll();
            }
        }
        world.Step();
    }
    return true;
}

}  // namespace gmtest
