#pragma once
// Connects the character's seams to the parts of the game that serve them: touches and the
// joystick from the input controller, the upgrade purchases, the next-level area's entry, and
// the areas' lookup of the character by its head. Install once the scene is set up; Uninstall
// drops every connection again.

#include "game/character/PlayerController.h"
#include "game/character/wiring/EconomyAreaSeams.h"

namespace Game::Scripts::Character {

class CharacterWiring {
public:
    static void Install();
    static void Uninstall();
    static bool Installed() { return _installed; }

    // Initialises the player with the level's three areas, and tells each area who the player is.
    static void InitializePlayer(Protokit::Game::Scripts::Controllers::PlayerController& player,
                                 Economy::NextLevelAreaBehaviour* nextLevelArea,
                                 Economy::UpgradeAreaBehaviour* upgradeArea,
                                 Economy::ExchangeAreaBehaviour* exchangeArea);

private:
    static inline bool _installed = false;
};

}  // namespace Game::Scripts::Character
