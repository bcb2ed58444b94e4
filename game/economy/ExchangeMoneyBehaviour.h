#pragma once
// One coin slot of the exchange area: holds the coin it issued while the coin flies, and hands the
// coin back to the object pool when the flight has ended.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/event/Event.h"
#include "game/economy/CollectableCoinBehaviour.h"

namespace Game::Scripts::Economy {

class ExchangeMoneyBehaviour : public engine::Component {
public:
    bool Filled() const { return _filled; }
    CollectableCoinBehaviour* Coin() const { return _coin.Get(); }

    // Takes the coin, pays it out and flies it off; the slot is busy until the flight ends.
    void Fill(CollectableCoinBehaviour* coin);
    void Empty();
    void OnMoneyCollected();

    void OnDestroy() override;

private:
    engine::Ref<CollectableCoinBehaviour> _coin;
    bool _filled = false;
};

}  // namespace Game::Scripts::Economy
