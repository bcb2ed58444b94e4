#pragma once
// For tests that count what the whole game allocates frame by frame: whether something unrelated
// to the play being measured is under way (the crossfade between screens, or a request of the
// game-management client out), so that frame is left out of the count.

#include "engine/core/World.h"
#include "game/loop/CrossfadeBehaviour.h"
#include "gm/core/TavGmNetwork.h"

namespace apptest {

inline bool UnrelatedWorkRuns(engine::World& world) {
    const auto* fade = Game::Scripts::Behaviours::CrossfadeBehaviour::Instance();
    auto* network = world.FindService<TavloGM::TavGmNetwork>();
    return (fade && fade->GetGameObject()->ActiveSelf()) || (network && network->Client().Pending() > 0);
}

}  // namespace apptest
