#pragma once
// The HUD's coin counter: shows the stored coin balance, counts up or down to every new balance,
// shakes when a purchase is refused for lack of coins, and can slide to a left or right place.

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/event/Event.h"
#include "engine/routine/Routine.h"
#include "engine/routine/RoutineRunner.h"
#include "engine/ui/Text.h"

namespace Orvane::Plugins::OrvStats::Models {
class BaseStat;
}

namespace Game::Scripts::UI {

enum class CoinBarPos : int { None = 0, CoinBarLeft = 1, CoinBarRight = 2 };

class CurrencyElement : public engine::Component {
public:
    // Scene wiring: the text, the container of icon and text, and the two places it can slide to.
    engine::Ref<engine::ui::Text> _currencyText;
    engine::Ref<engine::Transform> _coinContainer;
    engine::Ref<engine::Transform> _tweenLeftParent;
    engine::Ref<engine::Transform> _tweenRightParent;

    static constexpr float CountDuration = 1.0f;

    void Start() override;
    void OnDestroy() override;

    void TweenLeftCoinView();
    void TweenRightCoinView();

    // The amount the counter shows at rest.
    int CurrentCoin() const { return _currentCoin; }
    CoinBarPos GetCoinBarPos() const { return _coinBarPos; }

private:
    void OnCurrencyChanged();
    // Brings the amount shown at rest up to date a second of real time after each change, one
    // routine for all the changes pending.
    static engine::Routine CatchUp(engine::Ref<CurrencyElement> self);
    void OnInsufficientFunds();
    void SlideCoinView(CoinBarPos position, float deltaX, bool easeOut, engine::Transform* place);

    CoinBarPos _coinBarPos = CoinBarPos::None;
    int _currentCoin = 0;
    // Real times at which the amount at rest is next brought up to date, oldest first from
    // _catchUpHead; the routine that works through them while any is pending.
    std::vector<double> _catchUps;
    std::size_t _catchUpHead = 0;
    engine::RoutineHandle _catchUpRoutine;
    bool _subscribed = false;
    std::shared_ptr<Orvane::Plugins::OrvStats::Models::BaseStat> _stat;
    engine::EventToken _statToken;
    engine::EventToken _fundsToken;
};

}  // namespace Game::Scripts::UI
