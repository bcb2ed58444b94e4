#pragma once
// In a run on simulated time (every frame a fixed step: headless, offscreen, recorded) the
// game-management service's answers take no game time: at the start of each frame, before the
// client's transfers are polled, the requests in flight are waited for on their sockets, up to a
// bound in real time, and their answers delivered. The frames then neither race through simulated
// seconds while the game waits for the service (a core spinning for nothing) nor depend on how
// fast the machine and the service happen to be, so that a run with the same seed and options
// plays the same way again. A run on real time (a window) never waits inside a frame.

#include <chrono>

#include "engine/core/World.h"

namespace nomfare {

class AnswerWait : public engine::LoopSystem {
public:
    // The longest real time one frame waits; an answer later than that arrives in a later frame.
    static constexpr std::chrono::milliseconds kDefaultPerFrame{2000};

    explicit AnswerWait(std::chrono::milliseconds perFrame = kDefaultPerFrame) : _perFrame(perFrame) {}

    // Just before the client's own poll of its transfers.
    int Order() const override;
    void OnFrameStart(engine::World& world) override;

private:
    std::chrono::milliseconds _perFrame;
};

}  // namespace nomfare
