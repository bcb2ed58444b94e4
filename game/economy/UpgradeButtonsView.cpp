/*
 * Assembles the upgrade row from UI objects, without a scene asset. Build creates the row and
 * calls Card once per attribute; Card lays out the visuals, then attaches the button logic and an
 * UpgradeCardLook that share the same badge. The finished buttons are handed to an
 * UpgradeController on the row, which from then on shows, hides and refreshes them. Cards are left
 * inactive, so nothing appears until the controller toggles them on.
 */
#include "game/economy/UpgradeButtonsView.h"

#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiObjects.h"
#include "game/economy/UpgradeButtons.h"
#include "game/economy/UpgradeCardLook.h"
#include "game/screens/ScreenArt.h"

namespace Game::Scripts::Economy {

namespace {

// Build derives the row's width and the spacing of the cards from this size and CardGap, but the
// offsets inside Card are written out by hand and do not follow a change here.
constexpr glm::vec2 CardSize{220.0f, 300.0f};
constexpr float CardGap = 24.0f;
constexpr engine::Color CardColor = engine::Color::FromBytes(255, 255, 255, 235);
constexpr engine::Color TitleColor = engine::Color::FromBytes(60, 64, 90);
constexpr engine::Color CoinColor = engine::Color::FromBytes(255, 200, 40);

// Creates a bold, centred text object under `parent` and returns its component, so that the caller
// can keep a pointer to texts that change later. The title's result is dropped because that text
// stays as built.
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

// T is the concrete button type, which decides the stored level the card works on; `kind` tells
// UpgradeCardLook which effect to describe. The two must name the same attribute, or the card
// would advertise one upgrade and sell another.
template <typename T>
T* Card(engine::GameObject* row, const std::string& name, const std::string& title, float x, UpgradeKind kind,
        UI::Sprite icon) {
    engine::GameObject* card = engine::ui::CreateUiObject(name, row);
    engine::ui::Rt(card)->SetAnchoredPosition({x, 0.0f});
    engine::ui::Rt(card)->SetSizeDelta(CardSize);
    auto* background = card->AddComponent<engine::ui::Image>();
    background->SetShape(engine::ui::ImageShape::RoundedRect);
    background->SetCornerRadius(24.0f);
    background->SetColor(CardColor);
    auto* button = card->AddComponent<engine::ui::Button>();
    // The button's state colours act on the background, not on the icon or badge, which are
    // separate images.
    button->SetTargetGraphic(background);
    // A card that cannot be bought stays nearly opaque, so its title and price stay readable
    // over the level; the badge in the warning colour says it is out of reach.
    engine::ui::Selectable::ColorBlock colors = button->Colors();
    // Colors() is edited as a local block and handed back with SetColors, so the other state
    // colours keep their values.
    colors.disabled = engine::Color(0.86f, 0.86f, 0.86f, 0.92f);
    button->SetColors(colors);

    // What the card buys, as a picture at its top.
    engine::GameObject* picture = engine::ui::CreateUiObject("Icon", card);
    engine::ui::Rt(picture)->SetAnchoredPosition({0.0f, 94.0f});
    engine::ui::Rt(picture)->SetSizeDelta({84.0f, 84.0f});
    auto* pictureImage = picture->AddComponent<engine::ui::Image>();
    pictureImage->SetSprite(std::move(icon));
    // The picture takes no pointer hits, so a press on it is left to the card beneath.
    pictureImage->SetRaycastTarget(false);

    Label(card, "Title", title, {0.0f, 30.0f}, {200.0f, 40.0f}, 28.0f, TitleColor);
    engine::ui::Text* level =
        Label(card, "Level", "LEVEL 1", {0.0f, 0.0f}, {200.0f, 30.0f}, 22.0f, TitleColor);
    // Starts empty: UpgradeCardLook::LateUpdate writes the text once the card is shown, as it
    // depends on the stored level.
    engine::ui::Text* effect =
        Label(card, "Effect", "", {0.0f, -32.0f}, {210.0f, 34.0f}, 25.0f, UpgradeCardLook::EffectColor);

    engine::GameObject* badge = engine::ui::CreateUiObject("MoneyBackground", card);
    engine::ui::Rt(badge)->SetAnchoredPosition({0.0f, -97.0f});
    engine::ui::Rt(badge)->SetSizeDelta({176.0f, 64.0f});
    auto* badgeImage = badge->AddComponent<engine::ui::Image>();
    badgeImage->SetShape(engine::ui::ImageShape::RoundedRect);
    badgeImage->SetCornerRadius(32.0f);
    // The base colour stays white and the shade goes into the tint, because the tint is what
    // UpgradeCardLook rewrites when the price becomes payable or unpayable.
    badgeImage->SetColor(engine::Color::White());
    badgeImage->SetTint(UpgradeCardLook::PayableBadge);

    engine::GameObject* coin = engine::ui::CreateUiObject("MoneyIcon", badge);
    // The coin and the price share the badge. With both centred on their positions, the coin spans
    // -77 to -37 and the price -30 to 78, which leaves 7 units between them inside the badge's
    // half width of 88.
    engine::ui::Rt(coin)->SetAnchoredPosition({-57.0f, 0.0f});
    engine::ui::Rt(coin)->SetSizeDelta({40.0f, 40.0f});
    auto* coinImage = coin->AddComponent<engine::ui::Image>();
    coinImage->SetShape(engine::ui::ImageShape::Circle);
    coinImage->SetColor(engine::Color::White());
    coinImage->SetTint(CoinColor);

    engine::ui::Text* price =
        Label(badge, "Price", "", {24.0f, 0.0f}, {108.0f, 56.0f}, 28.0f, engine::Color::White());
    price->SetOutline(engine::Color(0.08f, 0.12f, 0.1f, 0.85f), 2.5f);

    auto* upgrade = card->AddComponent<T>();
    // The logic component gets the parts it drives; it creates none itself, so they have to exist
    // by this point.
    upgrade->SetParts(button, price, level, coin, badgeImage, coinImage);
    auto* look = card->AddComponent<UpgradeCardLook>();
    look->_kind = kind;
    // Held as the base type UpgradeButton, so one look class serves all three button types.
    look->_button = upgrade;
    look->_badge = badgeImage;
    look->_effectText = effect;
    // Hidden last, once the components are attached and wired; UpgradeController::ToggleUpgrades
    // activates the card later.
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
    // Three cards and the two gaps between them: 3 * 220 + 2 * 24 = 708 wide.
    rect->SetSizeDelta({3.0f * CardSize.x + 2.0f * CardGap, CardSize.y});
    // Distance between neighbouring card positions, 220 + 24 = 244, so the cards sit at -244, 0
    // and 244.
    const float step = CardSize.x + CardGap;
    auto* mouth = Card<MouthUpgradeButton>(row, "MouthUpgradeButton", "MOUTH", -step, UpgradeKind::Mouth,
                                           UI::MouthIconSprite());
    auto* speed = Card<SpeedUpgradeButton>(row, "SpeedUpgradeButton", "SPEED", 0.0f, UpgradeKind::Speed,
                                           UI::SpeedIconSprite());
    auto* capacity = Card<CapacityUpgradeButton>(row, "CapacityUpgradeButton", "CAPACITY", step,
                                                 UpgradeKind::Capacity, UI::BellyIconSprite());
    auto* controller = row->AddComponent<UpgradeController>();
    // SetButtons also rebuilds the controller's list and moves its handlers if it has already
    // subscribed, so it works whether or not the component was enabled on being added.
    controller->SetButtons(mouth, speed, capacity);
    return controller;
}

}  // namespace Game::Scripts::Economy
