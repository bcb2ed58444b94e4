/*
 * Plays the coin flight as a chain of tweens: Move resets the coins and scatters them, Fly sends
 * one on to the target, and Arrive hides it and reports the first and last coin. The coin's index
 * is handed along the chain, so _coins must keep its size and order while a flight runs.
 */
#include "game/screens/MovingCoinAnimator.h"

#include "engine/core/Random.h"
#include "engine/tween/Tweens.h"

namespace Game::Scripts::UI {

void MovingCoinAnimator::Start() {
    for (auto& coin : _coins)
        if (coin)
            coin->SetActive(false);
}

void MovingCoinAnimator::SetTargetPosition(engine::Transform* target) {
    if (target && _targetPosition)
        _targetPosition->SetPosition(target->Position());
}

void MovingCoinAnimator::Move(std::function<void()> onFirstCoinCollected,
                              std::function<void()> onLastCoinCollected) {
    for (auto& coin : _coins) {
        if (!coin)
            continue;
        coin->GetTransform()->SetLocalPosition(glm::vec3(0.0f));
        coin->GetTransform()->SetLocalScale(glm::vec3(1.0f));
    }
    if (_initialTransform)
        GetTransform()->SetPosition(_initialTransform->GetTransform()->Position());
    // Drops the handlers of an earlier flight, which would otherwise run again on this one's
    // arrivals.
    _firstCoinCollected.Clear();
    _lastCoinCollected.Clear();
    if (onFirstCoinCollected)
        _firstCoinCollected.Add(std::move(onFirstCoinCollected));
    if (onLastCoinCollected)
        _lastCoinCollected.Add(std::move(onLastCoinCollected));

    // Without coins to fly the reward is still paid and the flight still ends.
    if (_coins.empty()) {
        _firstCoinCollected.Raise();
        _lastCoinCollected.Raise();
        return;
    }
    // The tween callbacks hold a Ref and test it, so a flight that outlives the animator does
    // nothing further.
    engine::Ref<MovingCoinAnimator> self(this);
    for (int i = 0; i < static_cast<int>(_coins.size()); ++i) {
        engine::GameObject* coin = _coins[i].Get();
        if (!coin)
            continue;
        coin->SetActive(true);
        const glm::vec3 scatter(static_cast<float>(engine::Random::Range(-150, 150)),
                                static_cast<float>(engine::Random::Range(-150, 150)), 0.0f);
        engine::Tweens::LocalMove(coin->GetTransform(), scatter, 0.5f)
            .SetDelay(0.05f * static_cast<float>(i + 1))
            .OnComplete([self, i] {
                if (MovingCoinAnimator* animator = self.Get())
                    animator->Fly(i);
            });
    }
}

void MovingCoinAnimator::Fly(int index) {
    engine::GameObject* coin = _coins[index].Get();
    if (!coin)
        return;
    duration = 1.0f;
    // The target is read once, when this coin sets off; moving it later does not bend the flight.
    // Without a target the coin flies to the animator's own position plus the offset.
    const glm::vec3 target =
        (_targetPosition ? _targetPosition->Position() : GetTransform()->Position()) + _targetPositionOffset;
    engine::Ref<MovingCoinAnimator> self(this);
    engine::Tweens::Move(coin->GetTransform(), target, duration)
        .SetDelay(0.2f)
        .SetEase(engine::Ease::InSine)
        .OnComplete([self, index] {
            if (MovingCoinAnimator* animator = self.Get())
                animator->Arrive(index);
        });
}

void MovingCoinAnimator::Arrive(int index) {
    engine::GameObject* coin = _coins[index].Get();
    if (coin) {
        coin->SetActive(false);
        engine::Tweens::Kill(coin->GetTransform());
    }
    // First and last go by index, which matches landing order because the delays grow with it. A
    // single coin raises both events, first before last.
    if (index == 0)
        _firstCoinCollected.Raise();
    if (index == static_cast<int>(_coins.size()) - 1)
        _lastCoinCollected.Raise();
}

}  // namespace Game::Scripts::UI
