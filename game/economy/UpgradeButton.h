#pragma once
// A HUD button that buys one level of a character attribute: shows the price of the next level and
// the current level, is interactable only while the player can afford it, and turns to "MAX" for
// good at the last level. The variants say which stored level they use.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/event/Event.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Game::Scripts::Economy {

class UpgradeButton : public engine::Component {
public:
    // How far the price text moves left when it turns to "MAX".
    static constexpr float MaxTextShift = 20.0f;
    static constexpr engine::Color EnabledColor = engine::Color::White();
    static constexpr engine::Color DisabledColor = engine::Color::Gray();

    // A purchase has been made.
    engine::Event<UpgradeButton*> Pressed;

    virtual int UpgradeLevel() const = 0;
    virtual void SetUpgradeLevel(int level) = 0;
    virtual bool CanBeUpgraded() const;
    // The price of reaching `level`, before truncation; infinite when no price rule is in the scene.
    virtual float GetUpgradePrice(int level) const;
    virtual void Upgrade() {}
    virtual void CheckMaxLevel() = 0;

    int NextUpgradeLevel() const { return UpgradeLevel() + 1; }
    // Prices truncated to whole coins; a price beyond any balance reads as the largest amount.
    std::int64_t CurrentUpgradePrice() const { return TruncatePrice(GetUpgradePrice(UpgradeLevel())); }
    std::int64_t NextUpgradePrice() const { return TruncatePrice(GetUpgradePrice(UpgradeLevel() + 1)); }
    static std::int64_t TruncatePrice(float price);

    bool IsMaxLevel() const { return _isMaxLevel; }

    // Scene values, set by the HUD's template.
    void SetParts(engine::ui::Button* button, engine::ui::Text* priceText, engine::ui::Text* levelText,
                  engine::GameObject* moneyIcon, engine::ui::Image* moneyBgImage,
                  engine::ui::Image* moneyIconImage);
    engine::ui::Button* GetButton() const { return _button.Get(); }
    engine::ui::Text* PriceTextField() const { return _priceTextField.Get(); }
    engine::ui::Text* LevelTextField() const { return _levelTextField.Get(); }
    engine::GameObject* MoneyIcon() const { return _moneyIcon.Get(); }

    void Initialize();
    void Dispose();
    void UpdateButtonState();
    void UpdatePriceText();
    void UpdateLevelText();
    void SetUpgradeLevelText(int level);
    void SetUpgradePriceText(const std::string& text);
    void ToggleButtonInteractable(bool on);
    // The purchase of one level, bound to the UI button's click.
    void OnButtonClick();
    void DecreaseCurrency();
    void IncreaseUpgradeLevel();
    // A free level for testing: no affordability test, nothing paid, Pressed not raised.
    void DebugButtonClick();
    void SetButtonAction(std::function<void()> action);
    void RemoveButtonAction();

    void OnDestroy() override;

protected:
    void SetMaxLevelText() { _isMaxLevel = true; }

private:
    void BindClick();
    void UnbindClick();

    engine::Ref<engine::ui::Button> _button;
    engine::Ref<engine::ui::Text> _priceTextField;
    engine::Ref<engine::ui::Text> _levelTextField;
    engine::Ref<engine::GameObject> _moneyIcon;
    engine::Ref<engine::ui::Image> _moneyBgImage;
    engine::Ref<engine::ui::Image> _moneyIconImage;
    bool _isMaxLevel = false;
    bool _maxTextShifted = false;
    engine::Ref<engine::ui::Button> _boundButton;
    std::vector<engine::EventToken> _buttonActions;
};

}  // namespace Game::Scripts::Economy
