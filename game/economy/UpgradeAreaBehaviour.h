#pragma once
// The upgrade area: while the character stands in it the HUD's three upgrade buttons show and the
// area camera looks on; it plays a particle for every purchase, and the first payout that makes an
// upgrade affordable points the guiding arrow at it.

#include "engine/core/Object.h"
#include "engine/render/ParticleSystem.h"
#include "game/economy/BaseAreaBehaviour.h"
#include "game/economy/UpgradeController.h"

namespace Game::Scripts::Economy {

class UpgradeAreaBehaviour : public BaseAreaBehaviour {
public:
    void SetUpgradeParticle(engine::ParticleSystem* particle) { _upgradeParticle = particle; }
    engine::ParticleSystem* UpgradeParticle() const { return _upgradeParticle.Get(); }

    // The HUD's upgrade controller, looked up until it is found (null while the HUD is not shown).
    UpgradeController* GetUpgradeController();

    void OnPlayerEntered(AreaCharacter& character) override;
    void OnPlayerExited(AreaCharacter& character) override;
    void RegisterEvents() override;
    void UnregisterEvents() override;
    void PlayUpgradeParticle();
    void OnCoinChanged();

private:
    engine::Ref<engine::ParticleSystem> _upgradeParticle;
    engine::Ref<UpgradeController> _upgradeController;
};

}  // namespace Game::Scripts::Economy
