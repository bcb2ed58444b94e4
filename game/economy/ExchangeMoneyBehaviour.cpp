/*
 * Keeps a coin from Fill until its landing callback, which frees the slot and returns the coin to
 * the pool.
 */
#include "game/economy/ExchangeMoneyBehaviour.h"

#include "runtime/pool/OrvObjectPoolManager.h"

namespace Game::Scripts::Economy {

void ExchangeMoneyBehaviour::Fill(CollectableCoinBehaviour* coin) {
    _coin = coin;
    _filled = true;
    if (coin == nullptr)
        return;
    // The slot outlives no flight of its coin unheard: OnDestroy takes the landing back.
    coin->SetLanding([this] { OnMoneyCollected(); });
    coin->MoveInitial();
}

void ExchangeMoneyBehaviour::OnMoneyCollected() {
    Empty();
}

void ExchangeMoneyBehaviour::Empty() {
    // The slot is cleared before the coin is recycled, so it already reads as free and no longer
    // refers to a coin the pool may hand out again.
    _filled = false;
    CollectableCoinBehaviour* coin = _coin.Get();
    _coin = nullptr;
    if (coin != nullptr)
        Plugins::OrvObjectPool::OrvObjectPoolManager::Recycle(coin);
}

void ExchangeMoneyBehaviour::OnDestroy() {
    if (CollectableCoinBehaviour* coin = _coin.Get())
        coin->SetLanding(nullptr);
}

}  // namespace Game::Scripts::Economy
