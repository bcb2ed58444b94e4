#pragma once
// The character's view of the level's real areas: each seam sits on its area's object, reads the
// area's navigation target, enter point and particle, and passes on the end of an exchange.

#include "engine/core/Object.h"
#include "engine/event/Event.h"
#include "game/character/AreaSeams.h"
#include "game/economy/ExchangeAreaBehaviour.h"
#include "game/economy/NextLevelAreaBehaviour.h"
#include "game/economy/UpgradeAreaBehaviour.h"

namespace Game::Scripts::Character {

class EconomyExchangeAreaSeam : public ExchangeAreaSeam {
public:
    // The seam on the area's object, added on first use.
    static EconomyExchangeAreaSeam* For(Economy::ExchangeAreaBehaviour& area);

    engine::Transform* NavigationTarget() const override;
    engine::Transform* EnterPoint() const override;
    Economy::ExchangeAreaBehaviour* Area() const { return _area.Get(); }

    void OnDestroy() override;

private:
    void Bind(Economy::ExchangeAreaBehaviour& area);

    engine::Ref<Economy::ExchangeAreaBehaviour> _area;
    engine::EventToken _completedToken{};
};

class EconomyUpgradeAreaSeam : public UpgradeAreaSeam {
public:
    static EconomyUpgradeAreaSeam* For(Economy::UpgradeAreaBehaviour& area);

    engine::Transform* NavigationTarget() const override;
    engine::Transform* EnterPoint() const override;
    engine::ParticleSystem* UpgradeParticle() const override;
    Economy::UpgradeAreaBehaviour* Area() const { return _area.Get(); }

private:
    engine::Ref<Economy::UpgradeAreaBehaviour> _area;
};

class EconomyNextLevelAreaSeam : public NextLevelAreaSeam {
public:
    static EconomyNextLevelAreaSeam* For(Economy::NextLevelAreaBehaviour& area);

    engine::Transform* NavigationTarget() const override;
    engine::Transform* EnterPoint() const override;
    Economy::NextLevelAreaBehaviour* Area() const { return _area.Get(); }

private:
    engine::Ref<Economy::NextLevelAreaBehaviour> _area;
};

}  // namespace Game::Scripts::Character
