/*
 * Sells one attribute level per click and keeps the price, level and colours of a HUD button in
 * step with the balance. Prices come from the scene's EconomyController for the level after the
 * stored one, and are cut to whole coins before they are compared, shown or paid. Initialize
 * brings the whole button up to date, while a click runs the purchase, saves it and then raises
 * Pressed. Variants supply the stored level, the last-level check and the effect of Upgrade.
 */
#include "game/economy/UpgradeButton.h"

#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game/economy/AreaSeams.h"
#include "game/economy/EconomyController.h"
#include "game/flow/PlayerData.h"

namespace Game::Scripts::Economy {

std::int64_t UpgradeButton::TruncatePrice(float price) {
    constexpr auto Largest = std::numeric_limits<std::int64_t>::max();
    // The float price grows without bound (and becomes infinite) for large levels: it must never
    // wrap into a small or negative amount.
    if (std::isnan(price) || price >= 9.0e18f)
        return Largest;
    if (price <= 0.0f)
        return 0;
    // The bounds above keep this cast within 64 bits. It drops the fraction: level 3 costs 30 *
    // 1.2 * 1.2 = 43.2 and reads as 43.
    return static_cast<std::int64_t>(price);
}

bool UpgradeButton::CanBeUpgraded() const {
    return static_cast<std::int64_t>(Models::PlayerData::CurrencyAmount()) >= NextUpgradePrice();
}

float UpgradeButton::GetUpgradePrice(int level) const {
    EconomyController* economy = EconomyController::Instance();
    // Infinity becomes the largest amount in TruncatePrice, so without a price rule the upgrade
    // counts as out of reach rather than free.
    if (economy == nullptr)
        return std::numeric_limits<float>::infinity();
    return economy->GetUpgradePrice(level);
}

void UpgradeButton::SetParts(engine::ui::Button* button, engine::ui::Text* priceText,
                             engine::ui::Text* levelText, engine::GameObject* moneyIcon,
                             engine::ui::Image* moneyBgImage, engine::ui::Image* moneyIconImage) {
    // The click handler is taken off the old button before the references change; otherwise that
    // button would go on buying levels.
    UnbindClick();
    _button = button;
    _priceTextField = priceText;
    _levelTextField = levelText;
    _moneyIcon = moneyIcon;
    _moneyBgImage = moneyBgImage;
    _moneyIconImage = moneyIconImage;
    BindClick();
}

void UpgradeButton::BindClick() {
    if (engine::ui::Button* button = _button.Get()) {
        button->OnClick.Add(this, &UpgradeButton::OnButtonClick);
        _boundButton = button;
    }
}

// Goes by _boundButton, the button that really holds the handler, and does nothing if none was
// bound.
void UpgradeButton::UnbindClick() {
    if (engine::ui::Button* bound = _boundButton.Get())
        bound->OnClick.Remove(this, &UpgradeButton::OnButtonClick);
    _boundButton = nullptr;
}

void UpgradeButton::Initialize() {
    ToggleButtonInteractable(CanBeUpgraded());
    // Has to come before UpdatePriceText, which chooses between "MAX" and a price by _isMaxLevel.
    CheckMaxLevel();
    UpdatePriceText();
    SetUpgradeLevelText(UpgradeLevel());
}

// Drops only the actions added through SetButtonAction; the button's own purchase handler stays
// until OnDestroy or the next SetParts.
void UpgradeButton::Dispose() {
    RemoveButtonAction();
}

void UpgradeButton::UpdateButtonState() {
    ToggleButtonInteractable(CanBeUpgraded());
}

void UpgradeButton::UpdatePriceText() {
    if (_isMaxLevel) {
        SetUpgradePriceText("MAX");
        // The shift is relative to the current position, so it is made just once; repeated
        // refreshes would otherwise push the text 20 further left each time.
        if (!_maxTextShifted) {
            if (engine::ui::Text* price = _priceTextField.Get())
                if (auto* rect = price->GetComponent<engine::ui::RectTransform>())
                    rect->SetAnchoredPosition(rect->AnchoredPosition() - glm::vec2(MaxTextShift, 0.0f));
            _maxTextShifted = true;
        }
        if (engine::GameObject* icon = _moneyIcon.Get())
            icon->SetActive(false);
        return;
    }
    const std::int64_t price = NextUpgradePrice();
    const auto& format = AreaSeams::Of(GetWorld()).FormatPrice;
    // Without a formatter in the scene the price is shown as plain digits.
    SetUpgradePriceText(format ? format(price) : std::to_string(price));
}

void UpgradeButton::UpdateLevelText() {
    SetUpgradeLevelText(UpgradeLevel());
}

void UpgradeButton::SetUpgradeLevelText(int level) {
    if (engine::ui::Text* text = _levelTextField.Get())
        text->SetText("LEVEL " + std::to_string(level));
}

void UpgradeButton::SetUpgradePriceText(const std::string& text) {
    if (engine::ui::Text* price = _priceTextField.Get())
        price->SetText(text);
}

void UpgradeButton::ToggleButtonInteractable(bool on) {
    if (engine::ui::Button* button = _button.Get())
        button->SetInteractable(on);
    const engine::Color color = on ? EnabledColor : DisabledColor;
    if (engine::ui::Text* price = _priceTextField.Get())
        price->SetColor(color);
    if (engine::ui::Image* background = _moneyBgImage.Get())
        background->SetColor(color);
    if (engine::ui::Image* icon = _moneyIconImage.Get())
        icon->SetColor(color);
}

void UpgradeButton::OnButtonClick() {
    ToggleButtonInteractable(false);
    // The balance may have changed since the button was last refreshed, so it is tested again
    // here. On failure the button stays disabled until a later refresh.
    if (!CanBeUpgraded())
        return;
    Upgrade();
    // Must come before IncreaseUpgradeLevel, because the price is worked out from the stored
    // level. At level 1 this pays 36 for level 2; after the increase it would charge 43, the price
    // of level 3.
    DecreaseCurrency();
    IncreaseUpgradeLevel();
    UpdatePriceText();
    SetUpgradeLevelText(UpgradeLevel());
    ToggleButtonInteractable(CanBeUpgraded());
    Models::PlayerData::Save();
    // Raised last, so that handlers find the purchase paid, stored and saved.
    Pressed.Raise(this);
}

void UpgradeButton::DecreaseCurrency() {
    // The price of the level being reached; the stat clamps, so a huge price cannot wrap the balance.
    Models::PlayerData::AddCurrencyAmount(-NextUpgradePrice());
}

void UpgradeButton::IncreaseUpgradeLevel() {
    SetUpgradeLevel(UpgradeLevel() + 1);
}

void UpgradeButton::DebugButtonClick() {
    ToggleButtonInteractable(false);
    Upgrade();
    IncreaseUpgradeLevel();
    UpdatePriceText();
    SetUpgradeLevelText(UpgradeLevel());
    // Enabled whatever the balance; a real click still goes through the test in OnButtonClick.
    ToggleButtonInteractable(true);
}

void UpgradeButton::SetButtonAction(std::function<void()> action) {
    // A std::function cannot be compared with another, so the token is kept as the means to remove
    // the action later.
    if (engine::ui::Button* button = _button.Get())
        _buttonActions.push_back(button->OnClick.Add(std::move(action)));
}

void UpgradeButton::RemoveButtonAction() {
    if (engine::ui::Button* button = _button.Get())
        for (const engine::EventToken& token : _buttonActions)
            button->OnClick.Remove(token);
    _buttonActions.clear();
}

// Both the added actions and the purchase handler refer to things that may not outlive this
// component, while the UI button might.
void UpgradeButton::OnDestroy() {
    RemoveButtonAction();
    UnbindClick();
}

}  // namespace Game::Scripts::Economy
