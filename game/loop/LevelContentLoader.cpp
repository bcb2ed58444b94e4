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
    if (IsLoaded()) {
        action();
        return;
    }
    _whenLoaded.push_back(std::move(action));
}

void LevelContentLoader::Update() {
    if (_slices.empty())
        return;
    Slice slice = std::move(_slices.front());
    _slices.pop_front();
    slice();
    if (!_slices.empty() || IsDestroyed())
        return;
    // The actions may start the level, which may queue nothing more: take them out first.
    auto actions = std::move(_whenLoaded);
    _whenLoaded.clear();
    for (auto& action : actions)
        action();
}

}  // namespace Game::Scripts::Behaviours
