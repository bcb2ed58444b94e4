/*
 * Finds the player by taking the one the level named while it is active in the hierarchy, and
 * otherwise searching the running world.
 */
#include "game/character/CharacterSeams.h"

#include "game/character/PlayerController.h"

namespace Game::Scripts::Character {

using Protokit::Game::Scripts::Controllers::PlayerController;

PlayerController* CharacterSeams::LevelPlayer() const {
    if (PlayerController* player = Player.Get(); player && player->GetGameObject()->ActiveInHierarchy())
        return player;
    return engine::World::Current().FindObjectOfType<PlayerController>();
}

}  // namespace Game::Scripts::Character
