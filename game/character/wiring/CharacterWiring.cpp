#include "game/character/wiring/CharacterWiring.h"

#include <vector>

#include "engine/ui/Joystick.h"
#include "game/character/CharacterSeams.h"
#include "game/character/wiring/CharacterAreaAdapter.h"
#include "game/economy/AreaSeams.h"
#include "game/economy/UpgradeController.h"
#include "game/input/InputController.h"

namespace Game::Scripts::Character {

namespace {

using Helpers::InputController;

struct Tokens {
    engine::EventToken pointerDown{}, pointerUp{}, speed{}, mouth{}, capacity{}, nextLevel{};
};

Tokens& Connections() {
    static Tokens tokens;
    return tokens;
}

}  // namespace

void CharacterWiring::Install() {
    if (_installed)
        return;
    _installed = true;
    Tokens& t = Connections();
    t.pointerDown =
        InputController::PointerDown.Add([](glm::vec2 p) { CharacterSeams::PointerDown.Raise(p); });
    t.pointerUp = InputController::PointerUp.Add([] { CharacterSeams::PointerUp.Raise(); });
    t.speed =
        Economy::UpgradeController::SpeedUpgraded.Add([](int l) { CharacterSeams::SpeedUpgraded.Raise(l); });
    t.mouth =
        Economy::UpgradeController::MouthUpgraded.Add([](int l) { CharacterSeams::MouthUpgraded.Raise(l); });
    t.capacity = Economy::UpgradeController::CapacityUpgraded.Add(
        [](int l) { CharacterSeams::CapacityUpgraded.Raise(l); });
    t.nextLevel = Economy::NextLevelAreaBehaviour::OnNextLevelEntered.Add(
        [] { CharacterSeams::NextLevelEntered.Raise(); });
    CharacterSeams::JoystickDirection = [] {
        // Looked up each step: the input controller belongs to the scene and may come and go.
        InputController* input = InputController::Instance();
        engine::ui::Joystick* joystick = input ? input->Joystick() : nullptr;
        return joystick ? joystick->Direction() : glm::vec2(0);
    };
    Economy::AreaSeams::FindCharacter = [](engine::Collider& collider) -> Economy::AreaCharacter* {
        return CharacterAreaAdapter::FindFor(collider);
    };
}

void CharacterWiring::Uninstall() {
    if (!_installed)
        return;
    _installed = false;
    Tokens& t = Connections();
    InputController::PointerDown.Remove(t.pointerDown);
    InputController::PointerUp.Remove(t.pointerUp);
    Economy::UpgradeController::SpeedUpgraded.Remove(t.speed);
    Economy::UpgradeController::MouthUpgraded.Remove(t.mouth);
    Economy::UpgradeController::CapacityUpgraded.Remove(t.capacity);
    Economy::NextLevelAreaBehaviour::OnNextLevelEntered.Remove(t.nextLevel);
    t = Tokens{};
    CharacterSeams::JoystickDirection = nullptr;
    Economy::AreaSeams::FindCharacter = nullptr;
}

void CharacterWiring::InitializePlayer(Protokit::Game::Scripts::Controllers::PlayerController& player,
                                       Economy::NextLevelAreaBehaviour* nextLevelArea,
                                       Economy::UpgradeAreaBehaviour* upgradeArea,
                                       Economy::ExchangeAreaBehaviour* exchangeArea) {
    CharacterAreaAdapter* adapter = CharacterAreaAdapter::For(player);
    player.Initialize(nextLevelArea ? EconomyNextLevelAreaSeam::For(*nextLevelArea) : nullptr,
                      upgradeArea ? EconomyUpgradeAreaSeam::For(*upgradeArea) : nullptr,
                      exchangeArea ? EconomyExchangeAreaSeam::For(*exchangeArea) : nullptr);
    // The next-level walk needs the area's target; the template's own, if any, is kept otherwise.
    if (nextLevelArea && nextLevelArea->WalkTarget())
        player._nextLevelTarget = nextLevelArea->WalkTarget();
    for (Economy::BaseAreaBehaviour* area :
         std::vector<Economy::BaseAreaBehaviour*>{nextLevelArea, upgradeArea, exchangeArea})
        if (area)
            area->SetPlayer(adapter);
}

}  // namespace Game::Scripts::Character
