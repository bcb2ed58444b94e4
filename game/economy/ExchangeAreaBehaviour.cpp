/*
 * Turns the items a character has eaten into coins, one item per step of a coroutine. Entering the
 * area works out the pace and each item's calorie share from the belly as it then stands, and
 * starts the coroutine, whose steps call CreateMoney until the belly is empty or the character is
 * gone. A coin flies from a free slot or, when none is free, on the area's own account, and its
 * landing callback returns it to the pool. SetDuration and OnCharacterReady divide by the item
 * count, so they need a character with at least one item.
 */
#include "game/economy/ExchangeAreaBehaviour.h"

#include <climits>
#include <cmath>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/log/Log.h"
#include "engine/tween/Tweens.h"
#include "game/flow/PlayerData.h"
#include "runtime/pool/OrvObjectPoolManager.h"

namespace Game::Scripts::Economy {

using Plugins::OrvObjectPool::OrvObjectPoolManager;

void ExchangeAreaBehaviour::Awake() {
    BaseAreaBehaviour::Awake();
    for (ExchangeMoneyBehaviour* slot : GetComponentsInChildren<ExchangeMoneyBehaviour>(true))
        _moneyTransformList.push_back(slot);
    if (engine::GameObject* label = _pointText.Get()) {
        _pointTextField = label->GetComponent<engine::TextLabel>();
        // The label's resting pose is remembered here because ShowPoint restores it before each
        // animation; a pose read later could be one caught halfway through a tween.
        _initialPointPosition = label->GetTransform()->LocalPosition();
        _initialPointScale = label->GetTransform()->LocalScale();
    }
}

// Slots that have since been destroyed are left out, so the result can be shorter than the stored
// list.
std::vector<ExchangeMoneyBehaviour*> ExchangeAreaBehaviour::MoneySlots() const {
    std::vector<ExchangeMoneyBehaviour*> slots;
    for (const auto& slot : _moneyTransformList)
        if (ExchangeMoneyBehaviour* alive = slot.Get())
            slots.push_back(alive);
    return slots;
}

void ExchangeAreaBehaviour::OnDestroy() {
    // The landing callbacks of these coins capture this area, so they are taken back before it
    // goes; a coin landing later would otherwise call into a destroyed object.
    for (auto& coin : _unslottedCoins)
        if (CollectableCoinBehaviour* alive = coin.Get())
            alive->SetLanding(nullptr);
    _unslottedCoins.clear();
    BaseAreaBehaviour::OnDestroy();
}

void ExchangeAreaBehaviour::OnPlayerEntered(AreaCharacter& character) {
    _character = &character;
    // With nothing eaten no run starts and the treadmill stays off; this test also keeps the
    // divisions by the item count below from dividing by zero.
    if (character.EatenItemCount() == 0)
        return;
    SetDuration();
    OnCharacterReady();
    character.EnteredExchangeArea(*this, [this] { EnteredExchangeArea.Raise(); });
}

void ExchangeAreaBehaviour::SetDuration() {
    const auto count = static_cast<float>(_character->EatenItemCount());
    // Spreads the whole run over calories / 200 + 0.4 seconds, whatever the number of items. With
    // 400 calories in 4 items that is 2.4 seconds, so 0.6 seconds between coins.
    _durationFactor = (_character->Calorie() / 200.0f + 0.4f) / count;
}

void ExchangeAreaBehaviour::OnCharacterReady() {
    // Entering again while a run is going on restarts it rather than running two at once.
    StopCoroutine(_coinRoutineRef);
    _coinRoutineRef = StartCoroutine(CoinRoutine());
    // The share is fixed once per run rather than recomputed per coin. The coroutine waits
    // InitialDelay before its first CreateMoney, so the value is in place when it is first read.
    _calorieDecrementValue = _character->Calorie() / static_cast<float>(_character->EatenItemCount());
    if (TreadmillBehaviour* treadmill = _treadMill.Get())
        treadmill->ToggleTradeMill(true);
    _isExchangerStarted = true;
}

engine::Routine ExchangeAreaBehaviour::CoinRoutine() {
    co_yield engine::WaitForSeconds{InitialDelay};
    while (true) {
        // Tested again before each coin, since the belly shrinks with every step. After the last
        // item the loop still waits one more interval before ExchangeCompleted is raised.
        if (!PlayerEntered || _character == nullptr || _character->EatenItemCount() == 0) {
            ExchangeCompleted.Raise();
            co_return;
        }
        CreateMoney();
        co_yield engine::WaitForSeconds{_durationFactor};
    }
}

int ExchangeAreaBehaviour::DrawAmount(int kind) const {
    const auto range = _edibleValueSO.find(kind);
    if (range == _edibleValueSO.end()) {
        engine::Log::Error(
            fmt::format("exchange area has no coin range for food kind {}; it pays nothing", kind));
        // The item is still used up by CreateMoney, so an unknown kind cannot hold up the run.
        return 0;
    }
    const float drawn = engine::Random::Range(range->second.first, range->second.second);
    // Truncated towards zero; a range outside what a balance can hold pays the nearest bound.
    if (!std::isfinite(drawn))
        return 0;
    // INT_MAX as a float rounds up to 2147483648, so this test catches every value too large for
    // the cast below, which would be undefined behaviour. A draw of 4.7 passes both bounds and
    // pays 4.
    if (drawn >= static_cast<float>(INT_MAX))
        return INT_MAX;
    if (drawn <= static_cast<float>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(drawn);
}

void ExchangeAreaBehaviour::CreateMoney() {
    if (_character == nullptr || _character->EatenItemCount() == 0)
        return;
    // The first free slot in list order is taken; null after the loop means that all are busy or
    // gone.
    ExchangeMoneyBehaviour* slot = nullptr;
    for (auto& candidate : _moneyTransformList)
        if (ExchangeMoneyBehaviour* alive = candidate.Get(); alive != nullptr && !alive->Filled()) {
            slot = alive;
            break;
        }

    engine::Transform* parent = slot != nullptr ? slot->GetTransform() : GetTransform();
    auto* coin = OrvObjectPoolManager::Spawn<CollectableCoinBehaviour>(_moneyTemplate, parent);
    // Read before RemoveOldestEatenItem below, while index 0 is still the item being paid for.
    const int amount = DrawAmount(_character->EatenItemKind(0));
    if (coin != nullptr) {
        // The amount and the starting pose have to be set before Fill or FlyUnslotted, as both
        // start the flight at once.
        coin->Amount = amount;
        engine::Transform* start = _initialMoneyTransform.Get();
        if (start == nullptr)
            start = GetTransform();
        coin->GetTransform()->SetPositionAndRotation(start->Position(), start->Rotation());
        coin->Initialize();
        if (slot != nullptr)
            slot->Fill(coin);
        else
            FlyUnslotted(coin);
    } else {
        // Without a coin to show, the payment is still made.
        engine::Log::Error("exchange area has no coin template; the payment is credited without a coin");
        Models::PlayerData::AddCurrencyAmount(amount);
        // Raised after the credit, so that handlers such as UpgradeAreaBehaviour::OnCoinChanged
        // see the new balance.
        CollectableCoinBehaviour::OnMoneyEarned.Raise();
    }
    ShowPoint(amount);
    // Takes off one equal share: 400 calories in 4 items go 300, 200, 100, 0.
    _character->SetCalorie(_character->Calorie() - _calorieDecrementValue);
    _character->RemoveOldestEatenItem();
    // Even shares in floats do not always add up to the whole: with the last item paid for, the
    // belly is empty, not a crumb above it (which would keep the upgrades, wanting an empty belly,
    // shut with nothing left to cash in).
    if (_character->EatenItemCount() == 0)
        _character->SetCalorie(0);
}

void ExchangeAreaBehaviour::FlyUnslotted(CollectableCoinBehaviour* coin) {
    engine::Ref<CollectableCoinBehaviour> ref(coin);
    // The area takes the landing back from every coin still in flight when it is destroyed.
    coin->SetLanding([this, ref] {
        CollectableCoinBehaviour* landed = ref.Get();
        if (landed == nullptr)
            return;
        std::erase_if(_unslottedCoins, [&](const auto& entry) { return entry.Get() == landed; });
        OrvObjectPoolManager::Recycle(landed);
    });
    // Listed before the flight starts, so that even an immediate landing finds its entry to erase.
    _unslottedCoins.push_back(ref);
    coin->MoveInitial();
}

void ExchangeAreaBehaviour::ShowPoint(int point) {
    engine::GameObject* label = _pointText.Get();
    engine::TextLabel* text = _pointTextField.Get();
    if (label == nullptr || text == nullptr)
        return;
    engine::Transform* transform = label->GetTransform();
    // The scale tween runs on the transform and the fade on the text, so both are stopped before
    // the pose and colour are reset; a leftover one would go on writing over the new payment.
    engine::Tweens::Kill(text);
    engine::Tweens::Kill(transform);
    transform->SetLocalPosition(_initialPointPosition);
    transform->SetLocalScale(_initialPointScale);
    // A payment that cut the previous fade short starts fully visible again.
    text->color = PointColor;
    text->text = fmt::format("+{}$", point);
    label->SetActive(true);
    DoPointAnimation(PointScale, PointDuration);
}

// Grows the label first and fades it only when that is done. Each stage takes the full duration,
// so the default 0.5 seconds keeps the label up for about one second.
void ExchangeAreaBehaviour::DoPointAnimation(float scale, float duration) {
    engine::GameObject* label = _pointText.Get();
    engine::TextLabel* text = _pointTextField.Get();
    if (label == nullptr || text == nullptr)
        return;
    engine::Transform* transform = label->GetTransform();
    engine::Tweens::Scale(transform, scale, duration).OnComplete([this, text, label, transform, duration] {
        engine::Tween fade =
            engine::Tweens::To([text] { return text->color.a; },
                               [text](float a) { text->color = text->color.WithAlpha(a); }, 0.0f, duration);
        // The fade is built from two lambdas, so it is tied to the text explicitly; that is what
        // lets Kill(text) in ShowPoint find it.
        fade.SetTarget(text).OnComplete([this, text, label, transform] {
            text->color = PointColor;
            label->SetActive(false);
            transform->SetLocalScale(_initialPointScale);
        });
    });
}

void ExchangeAreaBehaviour::OnPlayerExited(AreaCharacter& character) {
    // Entering with an empty belly starts nothing, so there is nothing to undo. The flag stays set
    // after the last coin, so the treadmill runs on until the character leaves.
    if (!_isExchangerStarted)
        return;
    _isExchangerStarted = false;
    engine::Log::Info("player exited exchange area");
    // Only further coins are stopped; those in flight still land through their callbacks. Uneaten
    // shares stay with the character, and the next entry works out pace and share afresh.
    StopCoroutine(_coinRoutineRef);
    if (TreadmillBehaviour* treadmill = _treadMill.Get())
        treadmill->ToggleTradeMill(false);
    character.OnExitExchangeArea();
    character.CheckNextLevelLockState();
}

// Changes the calories alone; the eaten items and a share already worked out for a run stay as
// they are.
void ExchangeAreaBehaviour::TestSetCalorie() {
    if (_character != nullptr)
        _character->SetCalorie(50.0f);
}

}  // namespace Game::Scripts::Economy
