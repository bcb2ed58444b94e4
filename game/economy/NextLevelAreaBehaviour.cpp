/*
 * Announces the character's entry through a class-level event, so listeners need no reference to
 * the area itself.
 */
#include "game/economy/NextLevelAreaBehaviour.h"

#include "engine/core/ClassState.h"
#include "engine/log/Log.h"

namespace Game::Scripts::Economy {

void NextLevelAreaBehaviour::OnPlayerEntered(AreaCharacter& character) {
    (void)character;
    OnNextLevelEntered.Raise();
}

void NextLevelAreaBehaviour::OnPlayerExited(AreaCharacter& character) {
    (void)character;
    engine::Log::Info("player exited next level area");
}

// A static event outlives every area, so its handlers have to be dropped explicitly or they would
// carry over past a reset.
void NextLevelAreaBehaviour::ResetClassState() {
    OnNextLevelEntered.Clear();
}

}  // namespace Game::Scripts::Economy

namespace {
// Reset with every other class's class-level state by engine::ClassState::ResetAll().
const engine::ClassState::Registration nextLevelAreaClassState{
    &Game::Scripts::Economy::NextLevelAreaBehaviour::ResetClassState};
}  // namespace
