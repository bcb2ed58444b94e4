/*
 * Opens the upgrade buttons and the area camera while the character is inside, and undoes both on
 * exit. Separately, every payout leads to OnCoinChanged, which compares the balance with the
 * cheapest upgrade. Both paths get the controller through GetUpgradeController and do without it
 * when there is none.
 */
#include "game/economy/UpgradeAreaBehaviour.h"

#include "game/economy/CollectableCoinBehaviour.h"
#include "game/flow/PlayerData.h"

namespace Game::Scripts::Economy {

UpgradeController* UpgradeAreaBehaviour::GetUpgradeController() {
    // The cached reference reads null once the controller is destroyed, so the lookup then runs
    // again.
    if (UpgradeController* known = _upgradeController.Get())
        return known;
    if (const AreaSeams& seams = AreaSeams::Of(GetWorld()); seams.FindUpgradeController)
        _upgradeController = seams.FindUpgradeController();
    return _upgradeController.Get();
}

void UpgradeAreaBehaviour::RegisterEvents() {
    CollectableCoinBehaviour::OnMoneyEarned.Add(this, &UpgradeAreaBehaviour::OnCoinChanged);
}

// The event is static and holds this area as a handler, so this has to run before the area goes
// away.
void UpgradeAreaBehaviour::UnregisterEvents() {
    CollectableCoinBehaviour::OnMoneyEarned.Remove(this, &UpgradeAreaBehaviour::OnCoinChanged);
}

void UpgradeAreaBehaviour::OnPlayerEntered(AreaCharacter& character) {
    if (UpgradeController* controller = GetUpgradeController()) {
        controller->Initialize();
        controller->ToggleUpgrades(true);
    }
    character.OnUpgradeAreaEnter(*this);
    AreaSeams::Call(AreaSeams::Of(GetWorld()).ChangeCamera, CameraType::AreaCamera);
}

void UpgradeAreaBehaviour::OnPlayerExited(AreaCharacter& character) {
    AreaSeams::Call(AreaSeams::Of(GetWorld()).ChangeCamera, CameraType::FollowCamera);
    if (UpgradeController* controller = GetUpgradeController()) {
        controller->Initialize();
        controller->ToggleUpgrades(false);
    }
    character.ChangeAnimation(AnimationType::None);
    character.CheckNextLevelLockState();
}

void UpgradeAreaBehaviour::PlayUpgradeParticle() {
    if (engine::ParticleSystem* particle = _upgradeParticle.Get())
        particle->Play();
}

void UpgradeAreaBehaviour::OnCoinChanged() {
    UpgradeController* controller = GetUpgradeController();
    if (controller == nullptr || Player == nullptr)
        return;
    // A balance equal to the lowest price is enough. Nothing is shown once the next level is
    // unlocked or no upgrade is left to buy.
    if (Models::PlayerData::CurrencyAmount() >= controller->GetLowestUpgradePrice() &&
        !Player->NextLevelUnlocked() && !controller->IsAllMaxLevel())
        Player->ShowUpgradeArea();
}

}  // namespace Game::Scripts::Economy
