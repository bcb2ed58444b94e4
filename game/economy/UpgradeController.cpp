/*
 * Connects the three upgrade buttons to the rest of the game. Enabling the component initializes
 * the buttons and subscribes to their presses; a press is turned into a class-level event carrying
 * the stored level, followed by a refresh of all the buttons. Visibility goes through
 * CheckCurrency, which keeps the cards hidden until the player has once held enough for a first
 * upgrade. Buttons are held as Refs and tested before each use, so a destroyed one is skipped.
 */
#include "game/economy/UpgradeController.h"

#include <algorithm>
#include <climits>
#include <limits>

#include "engine/core/ClassState.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Input.h"
#include "game/economy/EconomyController.h"
#include "game/flow/PlayerData.h"

namespace Game::Scripts::Economy {

using Models::PlayerData;

void UpgradeController::SetButtons(UpgradeButton* mouth, UpgradeButton* speed, UpgradeButton* capacity) {
    // Handlers must come off the old buttons before the fields are overwritten, as Unsubscribe
    // finds its targets through those fields. They are put back only if they were there before, so
    // a disabled controller stays unsubscribed.
    const bool wasSubscribed = _subscribed;
    if (wasSubscribed)
        Unsubscribe();
    _mouthButton = mouth;
    _speedButton = speed;
    _capacityButton = capacity;
    BuildButtonList();
    if (wasSubscribed)
        Subscribe();
}

// The array holds its own copies of the three Refs, so it has to be rebuilt whenever a field
// changes; otherwise the loops would run over the old buttons.
void UpgradeController::BuildButtonList() {
    _upgradeButtons = {_mouthButton, _speedButton, _capacityButton};
}

void UpgradeController::Awake() {
    BuildButtonList();
}

// Buttons are initialized before presses are listened to, and OnDisable undoes the two steps in
// reverse order.
void UpgradeController::OnEnable() {
    Initialize();
    Subscribe();
}

void UpgradeController::OnDisable() {
    Unsubscribe();
    Dispose();
}

void UpgradeController::Subscribe() {
    // Guards against adding each handler twice, which would announce a single purchase two times.
    if (_subscribed)
        return;
    if (UpgradeButton* mouth = _mouthButton.Get())
        mouth->Pressed.Add(this, &UpgradeController::OnMouthButtonPressed);
    if (UpgradeButton* speed = _speedButton.Get())
        speed->Pressed.Add(this, &UpgradeController::OnSpeedButtonPressed);
    if (UpgradeButton* capacity = _capacityButton.Get())
        capacity->Pressed.Add(this, &UpgradeController::OnCapacityButtonPressed);
    // Set even when some buttons were missing; SetButtons later sees the flag and subscribes to
    // the new ones.
    _subscribed = true;
}

void UpgradeController::Unsubscribe() {
    if (!_subscribed)
        return;
    if (UpgradeButton* mouth = _mouthButton.Get())
        mouth->Pressed.Remove(this, &UpgradeController::OnMouthButtonPressed);
    if (UpgradeButton* speed = _speedButton.Get())
        speed->Pressed.Remove(this, &UpgradeController::OnSpeedButtonPressed);
    if (UpgradeButton* capacity = _capacityButton.Get())
        capacity->Pressed.Remove(this, &UpgradeController::OnCapacityButtonPressed);
    _subscribed = false;
}

void UpgradeController::Initialize() {
    for (auto& button : _upgradeButtons)
        if (UpgradeButton* alive = button.Get())
            alive->Initialize();
}

void UpgradeController::Dispose() {
    for (auto& button : _upgradeButtons)
        if (UpgradeButton* alive = button.Get())
            alive->Dispose();
}

void UpgradeController::ToggleUpgrades(bool show) {
    for (auto& button : _upgradeButtons)
        if (UpgradeButton* alive = button.Get())
            alive->GetGameObject()->SetActive(show);
}

void UpgradeController::StartButtonPressed() {
    ToggleUpgrades(false);
}

// The search runs in 64 bits and is capped before the cast: a lowest price of 3,000,000,000 is
// returned as 2,147,483,647. The same value comes back when no button is alive.
int UpgradeController::GetLowestUpgradePrice() const {
    std::int64_t lowest = std::numeric_limits<std::int64_t>::max();
    for (const auto& button : _upgradeButtons)
        if (const UpgradeButton* alive = button.Get())
            lowest = std::min(lowest, alive->NextUpgradePrice());
    return static_cast<int>(std::min<std::int64_t>(lowest, INT_MAX));
}

// A missing button counts as not maxed, so an unwired controller answers false rather than true.
bool UpgradeController::IsAllMaxLevel() const {
    return std::all_of(_upgradeButtons.begin(), _upgradeButtons.end(),
                       [](const engine::Ref<UpgradeButton>& button) {
                           const UpgradeButton* alive = button.Get();
                           return alive != nullptr && alive->IsMaxLevel();
                       });
}

void UpgradeController::UpdateButtonsState() {
    for (auto& button : _upgradeButtons)
        if (UpgradeButton* alive = button.Get())
            alive->UpdateButtonState();
}

// The flag is a latch: this method sets it and does not clear it. If the first price is 30, a
// balance of 29 keeps the cards hidden, 30 sets the flag, and spending back down to 0 still leaves
// them available. The check runs even when `toggle` is false, so a call that hides the cards can
// also set the flag.
void UpgradeController::CheckCurrency(bool toggle) {
    if (!PlayerData::IsReachedSufficientCurrency()) {
        const EconomyController* economy = EconomyController::Instance();
        // Level 2 is the first one bought, as levels start at 1. Without an economy the price
        // becomes the 64-bit maximum, which an int balance cannot reach, so the flag stays unset.
        const std::int64_t firstPrice = economy != nullptr
                                            ? UpgradeButton::TruncatePrice(economy->GetUpgradePrice(2))
                                            : std::numeric_limits<std::int64_t>::max();
        if (firstPrice <= PlayerData::CurrencyAmount())
            PlayerData::SetIsReachedSufficientCurrency(true);
    }
    ToggleUpgrades(toggle && PlayerData::IsReachedSufficientCurrency());
}

// Goes through CheckCurrency, so switching on shows the cards only when the sufficient-currency
// flag holds. States are refreshed only on the way in.
void UpgradeController::ToggleButtonsForTest(bool toggle) {
    testUpgradeButtons = toggle;
    CheckCurrency(toggle);
    if (toggle)
        UpdateButtonsState();
}

void UpgradeController::Update() {
    if (engine::Input::Current().GetKeyDown(engine::Key::U))
        ToggleButtonsForTest(!testUpgradeButtons);
}

// Expects the new level to be stored before Pressed is raised, as it is read from PlayerData and
// not from the button. Listeners run first, then all three buttons refresh, since one purchase can
// change what the others can afford. The speed and capacity handlers work the same way.
void UpgradeController::OnMouthButtonPressed(UpgradeButton* button) {
    (void)button;
    MouthUpgraded.Raise(PlayerData::MouthUpgradeLevel());
    UpdateButtonsState();
}

void UpgradeController::OnSpeedButtonPressed(UpgradeButton* button) {
    (void)button;
    SpeedUpgraded.Raise(PlayerData::SpeedUpgradeLevel());
    UpdateButtonsState();
}

void UpgradeController::OnCapacityButtonPressed(UpgradeButton* button) {
    (void)button;
    CapacityUpgraded.Raise(PlayerData::CapacityUpgradeLevel());
    UpdateButtonsState();
}

// The events are static and outlive any one controller, so handlers left from an earlier run would
// otherwise still be called.
void UpgradeController::ResetClassState() {
    MouthUpgraded.Clear();
    SpeedUpgraded.Clear();
    CapacityUpgraded.Clear();
}

}  // namespace Game::Scripts::Economy

namespace {
// Reset with every other class's class-level state by engine::ClassState::ResetAll().
const engine::ClassState::Registration upgradeControllerClassState{
    &Game::Scripts::Economy::UpgradeController::ResetClassState};
}  // namespace
