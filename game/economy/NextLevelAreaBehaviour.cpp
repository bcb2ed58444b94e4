#include "game/economy/NextLevelAreaBehaviour.h"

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

}  // namespace Game::Scripts::Economy
