/*
 * Plays whatever particle the virtual getter supplies, so a derived area can substitute its own.
 */
#include "game/character/AreaSeams.h"

#include "engine/render/ParticleSystem.h"

namespace Game::Scripts::Character {

void UpgradeAreaSeam::PlayUpgradeParticle() {
    if (engine::ParticleSystem* particle = UpgradeParticle())
        particle->Play(true);
}

}  // namespace Game::Scripts::Character
