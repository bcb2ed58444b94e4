#include "game/economy/UpgradeButtonsView.h"

#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiObjects.h"
#include "game/economy/UpgradeButtons.h"

namespace Game::Scripts::Economy {

namespace {

constexpr glm::vec2 CardSize{210.0f, 250.0f};
constexpr float CardGap = 24.0f;
constexpr engine::Color CardColor = engine::Color::FromBytes(255, 255, 255, 235);
constexpr engine::Color TitleColor = engine::Color::FromBytes(60, 64, 90);
constexpr engine::Color PriceBadge = engine::Color::FromBytes(88, 196, 108);
constexpr engine::Color CoinColor = engine::Color::FromBytes(255, 200, 40);

engine::ui::Text* Label(engine::GameObject* parent, std::string name, const std::string& text,
                        glm::vec2 position, glm::vec2 size, float fontSize, engine::Color color) {
    engine::GameObject* go = engine::ui::CreateUiObject(std::move(name), parent);
    engine::ui::Rt(go)->SetAnchoredPosition(position);
    engine::ui::Rt(go)->SetSizeDelta(size);
    auto* label = go->AddComponent<engine::ui::Text>();
    label->SetText(text);
    label->SetFontSize(fontSize);
    label->SetBold(true);
    label->SetAlignment(engine::ui::TextAlignment::Center);
    label->SetVerticalAlignment(engine::ui::TextVerticalAlignment::Middle);
    label->SetColor(color);
    return label;
}

template <typename T>
T* Card(engine::GameObject* row, const std::string& name, const std::string& title, float x) {
    engine::GameObject* card = engine::ui::CreateUiObject(name, row);
    engine::ui::Rt(card)->SetAnchoredPosition({x, 0.0f});
    engine::ui::Rt(card)->SetSizeDelta(CardSize);
    auto* background = card->AddComponent<engine::ui::Image>();
    background->SetShape(engine::ui::ImageShape::RoundedRect);
    background->SetCornerRadius(24.0f);
    background->SetColor(CardColor);
    auto* button = card->AddComponent<engine::ui::Button>();
    button->SetTargetGraphic(background);
    // A card that cannot be bought stays nearly opaque, so its title and price stay readable
    // over the level; the greyed price badge says it is out of reach.
    engine::ui::Selectable::ColorBlock colors = button->Colors();
    colors.disabled = engine::Color(0.86f, 0.86f, 0.86f, 0.92f);
    button->SetColors(colors);

    Label(card, "Title", title, {0.0f, 80.0f}, {190.0f, 50.0f}, 30.0f, TitleColor);
    engine::ui::Text* level =
        Label(card, "Level", "LEVEL 1", {0.0f, 30.0f}, {190.0f, 40.0f}, 24.0f, TitleColor);

    engine::GameObject* badge = engine::ui::CreateUiObject("MoneyBackground", card);
    engine::ui::Rt(badge)->SetAnchoredPosition({0.0f, -65.0f});
    engine::ui::Rt(badge)->SetSizeDelta({170.0f, 64.0f});
    auto* badgeImage = badge->AddComponent<engine::ui::Image>();
    badgeImage->SetShape(engine::ui::ImageShape::RoundedRect);
    badgeImage->SetCornerRadius(32.0f);
    badgeImage->SetColor(engine::Color::White());
    badgeImage->SetTint(PriceBadge);

    engine::GameObject* icon = engine::ui::CreateUiObject("MoneyIcon", badge);
    engine::ui::Rt(icon)->SetAnchoredPosition({-55.0f, 0.0f});
    engine::ui::Rt(icon)->SetSizeDelta({40.0f, 40.0f});
    auto* iconImage = icon->AddComponent<engine::ui::Image>();
    iconImage->SetShape(engine::ui::ImageShape::Circle);
    iconImage->SetColor(engine::Color::White());
    iconImage->SetTint(CoinColor);

    engine::ui::Text* price =
        Label(badge, "Price", "", {24.0f, 0.0f}, {104.0f, 56.0f}, 28.0f, engine::Color::White());
    price->SetOutline(engine::Color(0.08f, 0.12f, 0.1f, 0.85f), 2.5f);

    auto* upgrade = card->AddComponent<T>();
    upgrade->SetParts(button, price, level, icon, badgeImage, iconImage);
    card->SetActive(false);
    return upgrade;
}

}  // namespace

UpgradeController* UpgradeButtonsView::Build(engine::GameObject* parent) {
    engine::GameObject* row = engine::ui::CreateUiObject("UpgradeButtons", parent);
    engine::ui::RectTransform* rect = engine::ui::Rt(row);
    rect->SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
    rect->SetPivot({0.5f, 0.0f});
    rect->SetAnchoredPosition({0.0f, 60.0f});
    rect->SetSizeDelta({3.0f * CardSize.x + 2.0f * CardGap, CardSize.y});
    const float step = CardSize.x + CardGap;
    auto* mouth = Card<MouthUpgradeButton>(row, "MouthUpgradeButton", "MOUTH", -step);
    auto* speed = Card<SpeedUpgradeButton>(row, "SpeedUpgradeButton", "SPEED", 0.0f);
    auto* capacity = Card<CapacityUpgradeButton>(row, "CapacityUpgradeButton", "CAPACITY", step);
    auto* controller = row->AddComponent<UpgradeController>();
    controller->SetButtons(mouth, speed, capacity);
    return controller;
}

}  // namespace Game::Scripts::Economy
