/*
 * Bridges the game's class-level events to one world's character seams. Connect subscribes small
 * forwarding handlers and fills two lookup functions, one for the joystick and one for finding a
 * character by collider; Disconnect undoes both. The event sources are shared by the whole program
 * while the seams belong to a world, so the handlers must be removed before that world's seams go.
 * InitializePlayer is a separate step that joins a player to its areas.
 */
#include "game/character/wiring/CharacterWiring.h"

#include <vector>

#include <glm/vec2.hpp>

#include "engine/ui/Joystick.h"
#include "game/character/CharacterSeams.h"
#include "game/character/wiring/CharacterAreaAdapter.h"
#include "game/economy/AreaSeams.h"
#include "game/economy/UpgradeController.h"
#include "game/input/InputController.h"

namespace Game::Scripts::Character {

using Helpers::InputController;

// Can be repeated: Connect does nothing while already connected, and after Uninstall a new call
// connects the same service again.
void CharacterWiring::Install(engine::World& world) {
    // The seams come first, so they outlive the connections that raise them.
    CharacterSeams::Of(world);
    Economy::AreaSeams::Of(world);
    world.Service<CharacterWiring>().Connect(world);
}

// Uses the lookup that may return null, so a world that was never wired is left alone. The service
// itself stays in the world, only disconnected.
void CharacterWiring::Uninstall(engine::World& world) {
    if (CharacterWiring* wiring = world.FindService<CharacterWiring>())
        wiring->Disconnect();
}

bool CharacterWiring::Installed(const engine::World& world) {
    const CharacterWiring* wiring = world.FindService<CharacterWiring>();
    // The service outlives Uninstall, so its presence alone proves nothing; a set seams pointer is
    // what marks a live connection.
    return wiring && wiring->_seams;
}

CharacterWiring::~CharacterWiring() {
    // Without this, the class-level events would keep handlers pointing at the seams of a world
    // that is gone.
    Disconnect();
}

void CharacterWiring::Connect(engine::World& world) {
    if (_seams)
        return;
    _seams = &CharacterSeams::Of(world);
    _areas = &Economy::AreaSeams::Of(world);
    // The local copy lets the handlers capture the seams pointer itself and not this service.
    CharacterSeams* seams = _seams;
    _pointerDown = InputController::PointerDown.Add([seams](glm::vec2 p) { seams->PointerDown.Raise(p); });
    _pointerUp = InputController::PointerUp.Add([seams] { seams->PointerUp.Raise(); });
    _speed = Economy::UpgradeController::SpeedUpgraded.Add([seams](int l) { seams->SpeedUpgraded.Raise(l); });
    _mouth = Economy::UpgradeController::MouthUpgraded.Add([seams](int l) { seams->MouthUpgraded.Raise(l); });
    _capacity = Economy::UpgradeController::CapacityUpgraded.Add(
        [seams](int l) { seams->CapacityUpgraded.Raise(l); });
    _nextLevel =
        Economy::NextLevelAreaBehaviour::OnNextLevelEntered.Add([seams] { seams->NextLevelEntered.Raise(); });
    seams->JoystickDirection = [] {
        // Looked up each step: the input controller belongs to the scene and may come and go.
        InputController* input = InputController::Instance();
        engine::ui::Joystick* joystick = input ? input->Joystick() : nullptr;
        // No input controller or no joystick reads as a zero direction, so callers need no null
        // check.
        return joystick ? joystick->Direction() : glm::vec2(0);
    };
    _areas->FindCharacter = [](engine::Collider& collider) -> Economy::AreaCharacter* {
        return CharacterAreaAdapter::FindFor(collider);
    };
}

// Runs a second time when the destructor follows Uninstall, and the guard makes that harmless. The
// two pointers are cleared last because the lines before still use them.
void CharacterWiring::Disconnect() {
    if (!_seams)
        return;
    InputController::PointerDown.Remove(_pointerDown);
    InputController::PointerUp.Remove(_pointerUp);
    Economy::UpgradeController::SpeedUpgraded.Remove(_speed);
    Economy::UpgradeController::MouthUpgraded.Remove(_mouth);
    Economy::UpgradeController::CapacityUpgraded.Remove(_capacity);
    Economy::NextLevelAreaBehaviour::OnNextLevelEntered.Remove(_nextLevel);
    _seams->JoystickDirection = nullptr;
    _areas->FindCharacter = nullptr;
    _seams = nullptr;
    _areas = nullptr;
}

void CharacterWiring::InitializePlayer(Protokit::Game::Scripts::Controllers::PlayerController& player,
                                       Economy::NextLevelAreaBehaviour* nextLevelArea,
                                       Economy::UpgradeAreaBehaviour* upgradeArea,
                                       Economy::ExchangeAreaBehaviour* exchangeArea) {
    CharacterAreaAdapter* adapter = CharacterAreaAdapter::For(player);
    // Each area is optional, and a missing one reaches the player as null. Initialize runs before
    // the target is replaced and before the areas learn of the player, so the area's walk target
    // has the final say and the areas are given a player already set up.
    player.Initialize(nextLevelArea ? EconomyNextLevelAreaSeam::For(*nextLevelArea) : nullptr,
                      upgradeArea ? EconomyUpgradeAreaSeam::For(*upgradeArea) : nullptr,
                      exchangeArea ? EconomyExchangeAreaSeam::For(*exchangeArea) : nullptr);
    // The next-level walk needs the area's target; the template's own, if any, is kept otherwise.
    if (nextLevelArea && nextLevelArea->WalkTarget())
        player._nextLevelTarget = nextLevelArea->WalkTarget();
    // The element type is spelled out because the three pointers have different types and need a
    // common base. A null area stays null through that conversion, so the check below still works.
    for (Economy::BaseAreaBehaviour* area :
         std::vector<Economy::BaseAreaBehaviour*>{nextLevelArea, upgradeArea, exchangeArea})
        if (area)
            area->SetPlayer(adapter);
}

}  // namespace Game::Scripts::Character
