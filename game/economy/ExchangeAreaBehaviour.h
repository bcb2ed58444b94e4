#pragma once
// The exchange area: while the character stands on its treadmill, the belly is emptied item by item,
// oldest first, each item becoming one coin whose value is drawn from its kind's range. Every coin is
// credited the moment it is issued and flies off from a free coin slot; a label shows each payment.

#include <map>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/content/Prefab.h"
#include "engine/event/Event.h"
#include "engine/render/TextLabel.h"
#include "engine/routine/Routine.h"
#include "engine/routine/RoutineRunner.h"
#include "game/economy/BaseAreaBehaviour.h"
#include "game/economy/CollectableCoinBehaviour.h"
#include "game/economy/ExchangeMoneyBehaviour.h"
#include "game/economy/TreadmillBehaviour.h"

namespace Game::Scripts::Economy {

// Food kind (its number) -> (minimum, maximum) coins paid for one item of it.
using EdibleValueTable = std::map<int, std::pair<float, float>>;

class ExchangeAreaBehaviour : public BaseAreaBehaviour {
public:
    // Seconds before the first coin, and the label's animation.
    static constexpr float InitialDelay = 1.0f;
    static constexpr float PointScale = 2.0f;
    static constexpr float PointDuration = 0.5f;
    // The colour of the payment label while it shows.
    static constexpr engine::Color PointColor = engine::Color::Green();

    // Handed to the character as its ready callback; raised when it has entered.
    engine::Event<> EnteredExchangeArea;
    // The belly has been emptied, or the character left.
    engine::Event<> ExchangeCompleted;

    // Scene values, set by the area's template.
    void SetMoneyTemplate(const engine::Prefab* coinTemplate) { _moneyTemplate = coinTemplate; }
    void SetInitialMoneyTransform(engine::Transform* point) { _initialMoneyTransform = point; }
    void SetEdibleValues(EdibleValueTable values) { _edibleValueSO = std::move(values); }
    const EdibleValueTable& EdibleValues() const { return _edibleValueSO; }
    void SetTreadmill(TreadmillBehaviour* treadmill) { _treadMill = treadmill; }
    void SetPointText(engine::GameObject* label) { _pointText = label; }

    void OnPlayerEntered(AreaCharacter& character) override;
    void OnPlayerExited(AreaCharacter& character) override;
    void SetDuration();
    void OnCharacterReady();
    void CreateMoney();
    void ShowPoint(int point);
    void DoPointAnimation(float scale, float duration);
    // Debug hook: the character's belly to 50 calories.
    void TestSetCalorie();

    bool IsExchangerStarted() const { return _isExchangerStarted; }
    float DurationFactor() const { return _durationFactor; }
    float CalorieDecrementValue() const { return _calorieDecrementValue; }
    std::vector<ExchangeMoneyBehaviour*> MoneySlots() const;
    engine::TextLabel* PointTextField() const { return _pointTextField.Get(); }
    // Coins issued while every slot was busy and still in flight.
    int UnslottedCoinsInFlight() const { return static_cast<int>(_unslottedCoins.size()); }

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Routine CoinRoutine();
    // A coin issued with no free slot: paid and flown all the same, handed back when it lands.
    void FlyUnslotted(CollectableCoinBehaviour* coin);
    int DrawAmount(int kind) const;

    const engine::Prefab* _moneyTemplate = nullptr;
    engine::Ref<engine::Transform> _initialMoneyTransform;
    EdibleValueTable _edibleValueSO;
    engine::Ref<TreadmillBehaviour> _treadMill;
    engine::Ref<engine::GameObject> _pointText;
    std::vector<engine::Ref<ExchangeMoneyBehaviour>> _moneyTransformList;
    AreaCharacter* _character = nullptr;
    engine::RoutineHandle _coinRoutineRef;
    bool _isExchangerStarted = false;
    float _calorieDecrementValue = 0.0f;
    float _durationFactor = 0.0f;
    engine::Ref<engine::TextLabel> _pointTextField;
    glm::vec3 _initialPointPosition{0.0f};
    glm::vec3 _initialPointScale{1.0f};
    std::vector<engine::Ref<CollectableCoinBehaviour>> _unslottedCoins;
};

}  // namespace Game::Scripts::Economy
