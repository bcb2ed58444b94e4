#pragma once
// The HUD's three upgrade buttons (mouth size, speed, capacity): shows and hides them, keeps their
// states in step with the coin balance and announces every purchase with the attribute's new level.

#include <array>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/event/Event.h"
#include "game/economy/UpgradeButton.h"

namespace Game::Scripts::Economy {

class UpgradeController : public engine::Component {
public:
    // Raised after a purchase with the attribute's new stored level.
    static inline engine::Event<int> MouthUpgraded;
    static inline engine::Event<int> SpeedUpgraded;
    static inline engine::Event<int> CapacityUpgraded;
    // Drops every handler of the class-level events (see engine::ClassState).
    static void ResetClassState();

    // Debug toggle: the buttons shown whatever the balance (key U).
    bool testUpgradeButtons = false;

    // Scene values, set by the HUD's template.
    void SetButtons(UpgradeButton* mouth, UpgradeButton* speed, UpgradeButton* capacity);
    UpgradeButton* MouthButton() const { return _mouthButton.Get(); }
    UpgradeButton* SpeedButton() const { return _speedButton.Get(); }
    UpgradeButton* CapacityButton() const { return _capacityButton.Get(); }

    void Initialize();
    void ToggleUpgrades(bool show);
    int GetLowestUpgradePrice() const;
    bool IsAllMaxLevel() const;
    void UpdateButtonsState();
    void CheckCurrency(bool toggle);
    void ToggleButtonsForTest(bool toggle);
    void StartButtonPressed();
    void Dispose();

    void OnMouthButtonPressed(UpgradeButton* button);
    void OnSpeedButtonPressed(UpgradeButton* button);
    void OnCapacityButtonPressed(UpgradeButton* button);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void BuildButtonList();
    void Subscribe();
    void Unsubscribe();

    engine::Ref<UpgradeButton> _mouthButton;
    engine::Ref<UpgradeButton> _speedButton;
    engine::Ref<UpgradeButton> _capacityButton;
    std::array<engine::Ref<UpgradeButton>, 3> _upgradeButtons;
    bool _subscribed = false;
};

}  // namespace Game::Scripts::Economy
