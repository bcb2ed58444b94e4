#pragma once
// What the character needs of the level's three trigger areas: where the guiding arrow points,
// where the character stands inside, whether the exchange has finished and the upgrade area's
// particle. The areas themselves derive from these and add their own rules.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/event/Event.h"
#include "engine/render/ParticleSystem.h"

namespace Game::Scripts::Character {

class AreaSeam : public engine::Component {
public:
    // The point the guiding arrow turns towards.
    virtual engine::Transform* NavigationTarget() const { return _navigationTarget.Get(); }
    void SetNavigationTarget(engine::Transform* target) { _navigationTarget = target; }
    // Where the character's head is placed (position and rotation) on entering.
    virtual engine::Transform* EnterPoint() const { return _enterPoint.Get(); }
    void SetEnterPoint(engine::Transform* point) { _enterPoint = point; }

private:
    engine::Ref<engine::Transform> _navigationTarget;
    engine::Ref<engine::Transform> _enterPoint;
};

class ExchangeAreaSeam : public AreaSeam {
public:
    // Raised once the belly has been emptied into coins.
    engine::Event<> ExchangeCompleted;
};

class UpgradeAreaSeam : public AreaSeam {
public:
    // Plays the area's purchase particle, when it has one.
    void PlayUpgradeParticle();
    virtual engine::ParticleSystem* UpgradeParticle() const { return _upgradeParticle.Get(); }
    void SetUpgradeParticle(engine::ParticleSystem* particle) { _upgradeParticle = particle; }

private:
    engine::Ref<engine::ParticleSystem> _upgradeParticle;
};

class NextLevelAreaSeam : public AreaSeam {};

}  // namespace Game::Scripts::Character
