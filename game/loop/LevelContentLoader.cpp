#include "game/loop/LevelContentLoader.h"

#include <utility>

namespace Game::Scripts::Behaviours {

void LevelContentLoader::Queue(Slice slice) {
    if (slice)
        _slices.push_back(std::move(slice));
}

void LevelContentLoader::DoAfterLoaded(std::function<void()> action) {
    if (!action)
        return;
    if (IsLoaded() && _whenLoaded.empty()) {
        action();
        return;
    }
    _whenLoaded.push_back(std::move(action));
}

void LevelContentLoader::Update() {
    if (!_slices.empty()) {
        Slice slice = std::move(_slices.front());
        _slices.pop_front();
        slice();
        return;
    }
    // The frame after the last slice: what waited for the level (its start) gets a frame of its own.
    if (_whenLoaded.empty())
        return;
    auto actions = std::move(_whenLoaded);
    _whenLoaded.clear();
    for (auto& action : actions)
        action();
}

}  // namespace Game::Scripts::Behaviours
