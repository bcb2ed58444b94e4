#include "game/screens/CurrencyElement.h"

#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"
#include "game/flow/PlayerData.h"
#include "game/flow/StatKeys.h"
#include "game/screens/KiloFormatter.h"
#include "game/screens/ScreenSeams.h"
#include "runtime/coroutine/CoroutineController.h"
#include "runtime/coroutine/CoroutineWorker.h"

namespace Game::Scripts::UI {

using Game::Scripts::Models::PlayerData;

void CurrencyElement::Start() {
    _currentCoin = PlayerData::CurrencyAmount();
    if (engine::ui::Text* text = _currencyText.Get())
        text->SetText(KiloFormatter::KiloFormat(_currentCoin));
    // The stat object itself is kept so the subscription is removed from the same object even if
    // the store has swapped entries since.
    _stat = PlayerData::Stats().Find(Game::Scripts::Models::StatKeys::CurrencyAmount);
    if (_stat)
        _statToken = _stat->Changed.Add(this, &CurrencyElement::OnCurrencyChanged);
    _fundsToken =
        ScreenSeams::Of(GetWorld()).InsufficientFundOccured.Add(this, &CurrencyElement::OnInsufficientFunds);
    _subscribed = true;
}

void CurrencyElement::OnDestroy() {
    if (!_subscribed)
        return;
    if (_stat)
        _stat->Changed.Remove(_statToken);
    ScreenSeams::Of(GetWorld()).InsufficientFundOccured.Remove(_fundsToken);
    _stat.reset();
    _subscribed = false;
}

void CurrencyElement::OnCurrencyChanged() {
    const int amount = PlayerData::CurrencyAmount();
    engine::Ref<CurrencyElement> self(this);
    // The count starts from the amount shown at rest, which is brought up to date a second later.
    engine::Tweens::To([self] { return self ? self->_currentCoin : 0; },
                       [self](int value) {
                           if (self && self->_currencyText)
                               self->_currencyText->SetText(KiloFormatter::KiloFormat(value));
                       },
                       amount, CountDuration)
        .SetTarget(this);
    // On real time, which goes on while the game's time is held (a window in the background). The
    // routine runs on the persistent host, as a delayed call would, so a counter switched off
    // meanwhile is still brought up to date.
    _catchUps.push_back(engine::Time::RealtimeSinceStartup() + CountDuration);
    if (!_catchUpRoutine.Running()) {
        if (auto* host = TavloCoroutine::CoroutineWorker::Instance())
            _catchUpRoutine = host->StartCoroutine(CatchUp(self));
    }
}

engine::Routine CurrencyElement::CatchUp(engine::Ref<CurrencyElement> self) {
    // Waits are measured on the frame's real-time clock and kept in single precision, so a
    // deadline reached to within a rounding error counts as reached.
    constexpr double kTolerance = 1e-4;
    while (CurrencyElement* element = self.Get()) {
        if (element->_catchUpHead == element->_catchUps.size()) {
            element->_catchUps.clear();
            element->_catchUpHead = 0;
            co_return;
        }
        const double due = element->_catchUps[element->_catchUpHead];
        const double now = engine::Time::RealtimeSinceStartup();
        if (now + kTolerance < due) {
            co_yield engine::WaitForSecondsRealtime{static_cast<float>(due - now)};
            continue;
        }
        ++element->_catchUpHead;
        element->_currentCoin = PlayerData::CurrencyAmount();
    }
}

void CurrencyElement::OnInsufficientFunds() {
    engine::Transform* container = _coinContainer.Get();
    if (!container)
        return;
    engine::Tweens::Kill(container, true);
    container->SetLocalRotation(glm::quat(1, 0, 0, 0));
    engine::Ref<engine::Transform> ref(container);
    engine::Tweens::LocalRotate(container, glm::vec3(0, 0, -5), 0.1f, engine::RotateMode::FastBeyond360)
        .From(glm::vec3(0, 0, 5))
        .SetLoops(3, engine::LoopType::Restart)
        .OnComplete([ref] {
            if (engine::Transform* t = ref.Get())
                t->SetLocalRotation(glm::quat(1, 0, 0, 0));
        });
}

void CurrencyElement::TweenLeftCoinView() {
    SlideCoinView(CoinBarPos::CoinBarLeft, -300.0f, true, _tweenLeftParent.Get());
}

void CurrencyElement::TweenRightCoinView() {
    SlideCoinView(CoinBarPos::CoinBarRight, 300.0f, false, _tweenRightParent.Get());
}

void CurrencyElement::SlideCoinView(CoinBarPos position, float deltaX, bool easeOut,
                                    engine::Transform* place) {
    if (_coinBarPos == position)
        return;
    _coinBarPos = position;
    engine::Transform* container = _coinContainer.Get();
    if (!container)
        return;
    engine::Ref<engine::Transform> containerRef(container);
    engine::Ref<engine::Transform> placeRef(place);
    engine::Tweens::LocalMoveX(container, container->LocalPosition().x + deltaX, 0.75f, true)
        .SetEase(easeOut ? engine::Ease::OutBack : engine::Ease::InBack)
        .OnComplete([containerRef, placeRef] {
            TavloCoroutine::CoroutineController::DoAfterGivenTime(0.1f, [containerRef, placeRef] {
                if (containerRef && placeRef)
                    containerRef->SetPosition(placeRef->Position());
            });
        });
}

}  // namespace Game::Scripts::UI
