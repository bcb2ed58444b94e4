#pragma once
// Connects a world's character seams to the parts of the game that serve them: touches and the
// joystick from the input controller, the upgrade purchases, the next-level area's entry, and
// the areas' lookup of the character by its head. Install once the scene is set up; the
// connections belong to the world and go with it, or earlier with Uninstall.

#include "engine/core/World.h"
#include "engine/event/Event.h"
#include "game/character/CharacterSeams.h"
#include "game/character/PlayerController.h"
#include "game/character/wiring/EconomyAreaSeams.h"
#include "game/economy/AreaSeams.h"

namespace Game::Scripts::Character {

class CharacterWiring : public engine::WorldService {
public:
    ~CharacterWiring() override;

    static void Install(engine::World& world);
    static void Uninstall(engine::World& world);
    static bool Installed(const engine::World& world);

    // Initialises the player with the level's three areas, and tells each area who the player is.
    static void InitializePlayer(Protokit::Game::Scripts::Controllers::PlayerController& player,
                                 Economy::NextLevelAreaBehaviour* nextLevelArea,
                                 Economy::UpgradeAreaBehaviour* upgradeArea,
                                 Economy::ExchangeAreaBehaviour* exchangeArea);

private:
    void Connect(engine::World& world);
    void Disconnect();

    // The world's seams, made before this and so dropped after it.
    CharacterSeams* _seams = nullptr;
    Economy::AreaSeams* _areas = nullptr;
    engine::EventToken _pointerDown{}, _pointerUp{}, _speed{}, _mouth{}, _capacity{}, _nextLevel{};
};

}  // namespace Game::Scripts::Character
