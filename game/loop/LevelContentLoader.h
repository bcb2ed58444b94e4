#pragma once
// Builds the bulky part of a level (thousands of food items) a slice per frame while the loading
// screen covers it, so no frame of a load runs long: the level's builder queues the slices on its
// root, and whoever starts the level waits for the last one. A level whose content fits in the
// first slice is built at once and never waits.

#include <cstddef>
#include <deque>
#include <functional>
#include <vector>

#include "engine/core/Component.h"

namespace Game::Scripts::Behaviours {

class LevelContentLoader : public engine::Component {
public:
    using Slice = std::function<void()>;

    // Adds a slice to run after those already queued, one per frame.
    void Queue(Slice slice);
    std::size_t SlicesLeft() const { return _slices.size(); }
    bool IsLoaded() const { return _slices.empty(); }
    // Runs `action` in the frame after the last slice (so the level's start has a frame of its
    // own), or at once when nothing is left to build and nothing else waits.
    void DoAfterLoaded(std::function<void()> action);

    void Update() override;

private:
    std::deque<Slice> _slices;
    std::vector<std::function<void()>> _whenLoaded;
};

}  // namespace Game::Scripts::Behaviours
