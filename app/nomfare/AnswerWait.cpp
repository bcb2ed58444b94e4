#include "app/nomfare/AnswerWait.h"

#include <algorithm>

#include "gm/core/TavGmNetwork.h"

namespace nomfare {

int AnswerWait::Order() const {
    return TavloGM::TavGmNetwork::kLoopOrder - 1;
}

void AnswerWait::OnFrameStart(engine::World& world) {
    TavloGM::TavGmNetwork* network = world.FindService<TavloGM::TavGmNetwork>();
    if (!network)
        return;
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + _perFrame;
    // An answer's callback may post the next request; that one is waited for as well.
    while (network->InFlight() > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
        if (left.count() <= 0)
            return;
        // A platform that cannot wait (a browser page) gets its answers between frames instead.
        if (!network->Client().WaitForActivity(std::min(left, std::chrono::milliseconds(10))))
            return;
        network->Client().Poll();
    }
}

}  // namespace nomfare
