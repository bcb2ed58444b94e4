#include "game/screens/ScreenPrefabs.h"

#include <string>
#include <vector>

#include "engine/content/Prefab.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiObjects.h"
#include "game/screens/CurrencyElement.h"
#include "game/screens/GameOverPanel.h"
#include "game/screens/InGamePanel.h"
#include "game/screens/InfoPanel.h"
#include "game/screens/LoadingPanel.h"
#include "game/screens/ProgressBar.h"
#include "game/screens/ScreenArt.h"
#include "game/screens/UiNotification.h"

namespace Game::Scripts::UI {

using engine::Color;
using engine::GameObject;
using engine::ui::Image;
using engine::ui::ImageShape;
using engine::ui::RectTransform;
using engine::ui::Text;
using engine::ui::TextAlignment;
using engine::ui::TextVerticalAlignment;
namespace LB = Protokit::TavloFakeLeaderboard;

namespace {

const Color kInk = Color::FromHex("2B2D42");
const Color kPanel = Color::FromHex("FFFFFF");
const Color kAccent = Color::FromHex("FF8C42");
const Color kGreen = Color::FromHex("3BB273");
const Color kGold = Color::FromHex("FFC83D");
const Color kSky = Color::FromHex("4D96FF");

// A UI element anchored at `anchor` (a point), placed at `pos` with `size`.
GameObject* Ui(const std::string& name, GameObject* parent, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) {
    GameObject* go = engine::ui::CreateUiObject(name, parent);
    RectTransform* rt = engine::ui::Rt(go);
    rt->SetAnchors(anchor, anchor);
    rt->SetAnchoredPosition(pos);
    rt->SetSizeDelta(size);
    return go;
}

GameObject* Stretched(const std::string& name, GameObject* parent) {
    GameObject* go = engine::ui::CreateUiObject(name, parent);
    engine::ui::Rt(go)->Stretch();
    return go;
}

Image* Paint(GameObject* go, Color color, ImageShape shape = ImageShape::RoundedRect, float radius = 24) {
    Image* image = go->AddComponent<Image>();
    image->SetColor(color);
    image->SetShape(shape);
    image->SetCornerRadius(radius);
    image->SetRaycastTarget(false);
    return image;
}

Text* Label(GameObject* parent, const std::string& name, const std::string& text, float size, Color color,
            bool bold = true, TextAlignment align = TextAlignment::Center) {
    GameObject* go = Stretched(name, parent);
    Text* label = go->AddComponent<Text>();
    label->SetText(text);
    label->SetFontSize(size);
    label->SetColor(color);
    label->SetBold(bold);
    label->SetAlignment(align);
    label->SetVerticalAlignment(TextVerticalAlignment::Middle);
    label->SetWordWrap(false);
    label->SetRaycastTarget(false);
    return label;
}

engine::ui::Button* MakeButton(GameObject* go, Color color, const std::string& caption, float fontSize) {
    Image* image = Paint(go, color);
    image->SetRaycastTarget(true);
    auto* button = go->AddComponent<engine::ui::Button>();
    Label(go, "Caption", caption, fontSize, Color::White());
    return button;
}

Image* CoinIcon(GameObject* parent, const std::string& name, glm::vec2 anchor, glm::vec2 pos, float size) {
    GameObject* go = Ui(name, parent, anchor, pos, {size, size});
    Image* image = Paint(go, kGold, ImageShape::Icon);
    image->SetIcon(engine::ui::IconKind::Coin);
    return image;
}

// The coin counter block: a dark pill with the coin icon and the amount.
CurrencyElement* CoinCounter(GameObject* block) {
    Paint(block, Color{0, 0, 0, 0.35f}, ImageShape::RoundedRect, 40);
    GameObject* container = Stretched("CoinContainer", block);
    CoinIcon(container, "CoinIcon", {0, 0.5f}, {45, 0}, 64);
    GameObject* textHolder = Stretched("Amount", container);
    engine::ui::Rt(textHolder)->Stretch(85, 0, 20, 0);
    Text* amount = Label(textHolder, "Text", "0", 46, Color::White(), true, TextAlignment::Left);
    auto* element = block->AddComponent<CurrencyElement>();
    element->_currencyText = amount;
    element->_coinContainer = container->GetTransform();
    element->_tweenLeftParent = Ui("LeftPlace", block, {0.5f, 0.5f}, {-300, 0}, {10, 10})->GetTransform();
    element->_tweenRightParent = Ui("RightPlace", block, {0.5f, 0.5f}, {300, 0}, {10, 10})->GetTransform();
    return element;
}

LB::UI::LeaderboardCompetitorElement* CompetitorRow(GameObject* parent, int index) {
    const float y = (2 - index) * LB::Scripts::LeaderboardCompetitorsFrame::OneUnitMovementAmount;
    GameObject* go = Ui("Competitor_" + std::to_string(index), parent, {0.5f, 0.5f}, {0, y},
                        {760, LB::Scripts::LeaderboardCompetitorsFrame::CompetitorElementHeight});
    auto* row = go->AddComponent<LB::UI::LeaderboardCompetitorElement>();
    row->_selfRectTransform = engine::ui::Rt(go);
    row->_background = Paint(go, Color::FromHex("EEF2F8"), ImageShape::RoundedRect, 12);
    GameObject* position = Ui("Position", go, {0, 0.5f}, {70, 0}, {120, 47});
    row->_playerPositionText = Label(position, "Text", "#0", 30, kInk, true, TextAlignment::Left);
    GameObject* flag = Ui("Flag", go, {0, 0.5f}, {175, 0}, {48, 32});
    row->_countryFlag = Paint(flag, Color::White(), ImageShape::Rect);
    GameObject* name = Ui("Name", go, {0, 0.5f}, {420, 0}, {400, 47});
    row->_playerNameText = Label(name, "Text", "", 30, kInk, false, TextAlignment::Left);
    GameObject* frame = Stretched("OuterFrame", go);
    row->_outerFrame = Paint(frame, Color::White(), ImageShape::Rect);
    row->_outerFrameForFirstPosition = FrameSprite(760, 47, 4, kGold);
    row->_outerFrameForNonFirstPosition = FrameSprite(760, 47, 4, kSky);
    frame->SetActive(false);
    return row;
}

LB::Scripts::LeaderboardLeagueIndicatorElement* LeagueCup(GameObject* parent, int index, int count,
                                                          const std::string& name) {
    const float spacing = 150;
    GameObject* go =
        Ui("League_" + name, parent, {0.5f, 0.5f}, {(index - (count - 1) * 0.5f) * spacing, 0}, {120, 120});
    auto* cup = go->AddComponent<LB::Scripts::LeaderboardLeagueIndicatorElement>();
    cup->LeagueName = name;
    GameObject* background = Stretched("Background", go);
    cup->_background = Paint(background, Color::FromHex("FFF3D6"), ImageShape::Circle);
    GameObject* frame = Stretched("OuterFrame", go);
    cup->_outerFrame = Paint(frame, Color::White(), ImageShape::Rect);
    cup->_outerFrame->SetSprite(FrameSprite(120, 120, 6, kGold));
    GameObject* enabled = Ui("EnabledCup", go, {0.5f, 0.5f}, {0, 0}, {76, 76});
    cup->_enabledCupImage = Paint(enabled, kGold, ImageShape::Icon);
    cup->_enabledCupImage->SetIcon(engine::ui::IconKind::Star);
    GameObject* disabled = Ui("DisabledCup", go, {0.5f, 0.5f}, {0, 0}, {76, 76});
    cup->_disabledCupImage = Paint(disabled, Color::FromHex("9AA3B2"), ImageShape::Icon);
    cup->_disabledCupImage->SetIcon(engine::ui::IconKind::Star);
    return cup;
}

LB::UI::LeaderboardTableElement* Leaderboard(GameObject* parent) {
    GameObject* go = Ui("LeaderboardTable", parent, {0.5f, 0.5f}, {0, 50}, {860, 560});
    Paint(go, kPanel, ImageShape::RoundedRect, 36);
    auto* table = go->AddComponent<LB::UI::LeaderboardTableElement>();
    table->_leagueData = LB::UI::LeagueData::DefaultLeagues();
    GameObject* bar = Ui("LeagueBar", go, {0.5f, 1}, {0, -95}, {800, 130});
    for (int i = 0; i < static_cast<int>(table->_leagueData.size()); ++i)
        table->_leagueIndicatorElements.emplace_back(
            LeagueCup(bar, i, static_cast<int>(table->_leagueData.size()), table->_leagueData[i].LeagueName));
    GameObject* leagueText = Ui("LeagueName", go, {0.5f, 1}, {0, -195}, {800, 60});
    table->_leagueIndicatorText = Label(leagueText, "Text", "", 40, kInk);

    GameObject* window = Ui("CompetitorsFrame", go, {0.5f, 0}, {0, 165}, {780, 277.5f});
    window->AddComponent<engine::ui::RectMask>();
    auto* database = window->AddComponent<LB::Scripts::LeaderboardDatabase>();
    auto* frame = window->AddComponent<LB::Scripts::LeaderboardCompetitorsFrame>();
    frame->_database = database;
    frame->_selfRectTransform = engine::ui::Rt(window);
    for (int i = 0; i < 5; ++i)
        frame->_competitorElements.emplace_back(CompetitorRow(window, i));
    table->_competitorsFrame = frame;
    go->SetActive(false);
    return table;
}

}  // namespace

void ScreenPrefabs::BuildLoadingPanel(GameObject& root) {
    root.AddComponent<RectTransform>()->Stretch();
    Paint(&root, Color::FromHex("FFB347"), ImageShape::Rect);
    root.AddComponent<LoadingPanel>();
    GameObject* title = Ui("Title", &root, {0.5f, 0.5f}, {0, 180}, {900, 200});
    Label(title, "Text", "NOMFARE", 130, Color::White());
    GameObject* hint = Ui("Loading", &root, {0.5f, 0.5f}, {0, -200}, {900, 80});
    Label(hint, "Text", "LOADING...", 48, Color{1, 1, 1, 0.85f});
}

void ScreenPrefabs::BuildInGamePanel(GameObject& root) {
    root.AddComponent<RectTransform>()->Stretch();
    auto* panel = root.AddComponent<InGamePanel>();

    GameObject* level = Ui("LevelText", &root, {0.5f, 1}, {0, -95}, {520, 90});
    panel->_levelText = Label(level, "Text", "LEVEL 1", 60, Color::White());

    GameObject* counter = Ui("CurrencyElement", &root, {1, 1}, {-185, -95}, {300, 90});
    CoinCounter(counter);

    GameObject* bar = Ui("ProgressBar", &root, {0.5f, 1}, {0, -185}, {620, 44});
    Paint(bar, Color{0, 0, 0, 0.35f}, ImageShape::RoundedRect, 22);
    GameObject* fillHolder = Stretched("Fill", bar);
    engine::ui::Rt(fillHolder)->Stretch(6, 6, 6, 6);
    Image* fill = Paint(fillHolder, kGreen, ImageShape::RoundedRect, 16);
    fill->SetFillMethod(engine::ui::FillMethod::Horizontal);
    fill->SetFillAmount(0);
    Text* percentage = Label(bar, "Percentage", "%0", 30, Color::White());
    auto* progress = bar->AddComponent<ProgressBar>();
    progress->_progressFill = fill;
    progress->_percentage = percentage;

    GameObject* info = Ui("InfoPanel", &root, {0.5f, 0.5f}, {0, 380}, {760, 120});
    GameObject* banner = Stretched("Banner", info);
    Paint(banner, kAccent, ImageShape::RoundedRect, 40);
    auto* infoPanel = info->AddComponent<InfoPanel>();
    infoPanel->_infoPanel = banner;
    infoPanel->_infoText = Label(banner, "Text", "", 56, Color::White());
    banner->SetActive(false);

    GameObject* notification = Ui("Notification", &root, {0.5f, 0.5f}, {0, 200}, {800, 90});
    Text* line = Label(notification, "Text", "", 54, Color::White());
    GameObject* bottom = Ui("BottomPlace", &root, {0.5f, 0}, {0, 420}, {10, 10});
    auto* notice = notification->AddComponent<UiNotification>();
    notice->_txtNotification = line;
    notice->_bottomTransform = bottom->GetTransform();
    line->GetGameObject()->SetActive(false);
}

void ScreenPrefabs::BuildGameOverPanel(GameObject& root, bool adsAvailable, bool leaderboardActive) {
    root.AddComponent<RectTransform>()->Stretch();
    Paint(&root, Color{0.08f, 0.1f, 0.18f, 0.82f}, ImageShape::Rect);
    auto* panel = root.AddComponent<GameOverPanel>();
    panel->_adsAvailable = adsAvailable;
    panel->_isLeaderboardActive = leaderboardActive;
    panel->_victoryEmoji = VictoryEmojiSprite();
    panel->_defeatEmoji = DefeatEmojiSprite();

    // The top banner rests above the screen and drops in.
    GameObject* top = engine::ui::CreateUiObject("TopArea", &root);
    RectTransform* topRect = engine::ui::Rt(top);
    topRect->SetAnchors({0, 1}, {1, 1});
    topRect->SetPivot({0.5f, 1});
    topRect->SetSizeDelta({0, 200});
    topRect->SetAnchoredPosition({0, 225});
    Paint(top, kAccent, ImageShape::Rect);
    panel->_topArea = topRect;
    GameObject* counter = Ui("CurrencyElement", top, {1, 0.5f}, {-190, 0}, {300, 90});
    CoinCounter(counter);
    panel->_currencyElement = engine::ui::Rt(counter);
    GameObject* topTitle = Ui("Title", top, {0, 0.5f}, {230, 0}, {400, 90});
    Label(topTitle, "Text", "NOMFARE", 52, Color::White(), true, TextAlignment::Left);

    GameObject* message = Ui("LevelCompleteMessage", &root, {0.5f, 0.5f}, {0, 600}, {960, 240});
    panel->_levelCompleteMessage = Label(message, "Text", "", 88, Color::White());

    // The emoji block with its rays.
    GameObject* emoji = Ui("EmojiArea", &root, {0.5f, 0.5f}, {0, 50}, {360, 360});
    GameObject* rays = Ui("Rays", emoji, {0.5f, 0.5f}, {0, 0}, {560, 560});
    Image* rayImage = Paint(rays, Color{1, 0.86f, 0.42f, 0.7f}, ImageShape::Icon);
    rayImage->SetIcon(engine::ui::IconKind::Star);
    GameObject* face = Stretched("Emoji", emoji);
    panel->_emojiImage = Paint(face, Color::White(), ImageShape::Rect);
    panel->_emojiArea = engine::ui::Rt(emoji);
    panel->_emojiBackground = rays;
    emoji->SetActive(false);

    panel->_leaderboardTableElement = Leaderboard(&root);

    // The plain layout.
    GameObject* plain = Stretched("NonAdGroup", &root);
    GameObject* plainEarned = Ui("EarnedAmountArea", plain, {0.5f, 0.5f}, {0, -380}, {420, 110});
    Paint(plainEarned, Color{0, 0, 0, 0.35f}, ImageShape::RoundedRect, 50);
    CoinIcon(plainEarned, "CoinIcon", {0, 0.5f}, {60, 0}, 80);
    GameObject* plainText = Stretched("Amount", plainEarned);
    engine::ui::Rt(plainText)->Stretch(110, 0, 20, 0);
    panel->_uiGroupWithNoAd.EarnedAmountText = Label(plainText, "Text", "+0", 60, Color::White());
    GameObject* plainClaim = Ui("ClaimButton", plain, {0.5f, 0.5f}, {0, -600}, {460, 140});
    panel->_uiGroupWithNoAd.ClaimButton = MakeButton(plainClaim, kGreen, "CLAIM", 64);
    panel->_uiGroupWithNoAd.EarnedAmountArea = engine::ui::Rt(plainEarned);
    panel->_uiGroupWithNoAd.GroupMainObject = plain;
    panel->_uiGroupWithNoAd.InitialCoinTransform = engine::ui::Rt(plainEarned);
    plain->SetActive(false);

    // The advert layout: the multiplier gauge over its fields, the multiplied reward and two buttons.
    GameObject* ad = Stretched("AdGroup", &root);
    GameObject* area = Ui("MultiplierArea", ad, {0.5f, 0.5f}, {0, -300}, {800, 100});
    const int values[] = {2, 3, 5, 3, 2};
    const Color fieldColors[] = {kSky, kGreen, kAccent, kGreen, kSky};
    for (int i = 0; i < 5; ++i) {
        GameObject* field =
            Ui("Field_" + std::to_string(i), area, {0.5f, 0.5f}, {(i - 2) * 160.0f, 0}, {156, 90});
        Paint(field, fieldColors[i], ImageShape::RoundedRect, 18);
        MultiplierField entry;
        entry.Field = engine::ui::Rt(field);
        entry.FieldText = Label(field, "Text", "", 44, Color::White());
        entry.MultiplierValue = values[i];
        panel->_multiplierFields.push_back(entry);
    }
    // A field counts when its centre is right of the gauge, so the start and end sit at the
    // outer edges of the first and last fields.
    GameObject* start = Ui("GaugeStart", area, {0.5f, 0.5f}, {-395, 0}, {10, 10});
    GameObject* end = Ui("GaugeEnd", area, {0.5f, 0.5f}, {395, 0}, {10, 10});
    GameObject* gauge = Ui("Gauge", area, {0.5f, 0.5f}, {-395, 0}, {40, 130});
    Image* needle = Paint(gauge, Color::White(), ImageShape::Icon);
    needle->SetIcon(engine::ui::IconKind::ArrowDown);
    GameObject* adEarned = Ui("EarnedAmountArea", ad, {0.5f, 0.5f}, {0, -440}, {420, 110});
    Paint(adEarned, Color{0, 0, 0, 0.35f}, ImageShape::RoundedRect, 50);
    CoinIcon(adEarned, "CoinIcon", {0, 0.5f}, {60, 0}, 80);
    GameObject* adText = Stretched("Amount", adEarned);
    engine::ui::Rt(adText)->Stretch(110, 0, 20, 0);
    Text* multiplied = Label(adText, "Text", "0", 60, Color::White());
    GameObject* adClaim = Ui("ClaimButton", ad, {0.5f, 0.5f}, {0, -610}, {460, 140});
    GameObject* reject = Ui("RejectButton", ad, {0.5f, 0.5f}, {0, -740}, {360, 80});
    panel->_rejectButton = MakeButton(reject, Color{0, 0, 0, 0}, "No, thanks", 40);
    panel->_uiGroupWithAd.ClaimButton = MakeButton(adClaim, kGreen, "CLAIM", 64);
    panel->_uiGroupWithAd.MultiplierArea = engine::ui::Rt(area);
    panel->_uiGroupWithAd.EarnedAmountArea = engine::ui::Rt(adEarned);
    panel->_uiGroupWithAd.GroupMainObject = ad;
    panel->_uiGroupWithAd.EarnedAmountText = multiplied;
    panel->_uiGroupWithAd.MultiplierGauge = engine::ui::Rt(gauge);
    panel->_uiGroupWithAd.MultiplierGaugeStartPos = engine::ui::Rt(start);
    panel->_uiGroupWithAd.MultiplierGaugeEndPos = engine::ui::Rt(end);
    panel->_uiGroupWithAd.InitialCoinTransform = engine::ui::Rt(adEarned);
    panel->_multipliedAmountText = multiplied;
    ad->SetActive(false);

    // The coins that fly to the banner's counter.
    GameObject* flight = Ui("MovingCoins", &root, {0.5f, 0.5f}, {0, 0}, {10, 10});
    auto* animator = flight->AddComponent<MovingCoinAnimator>();
    for (int i = 0; i < 8; ++i)
        animator->_coins.emplace_back(
            CoinIcon(flight, "Coin_" + std::to_string(i), {0.5f, 0.5f}, {0, 0}, 72)->GetGameObject());
    animator->_targetPosition = counter->GetTransform()->Find("CoinContainer")->Find("CoinIcon");
    panel->_movingCoin = animator;
}

void ScreenPrefabs::Register() {
    engine::Resources::Register(LoadingPanelPath, [](GameObject& root) { BuildLoadingPanel(root); });
    engine::Resources::Register(InGamePanelPath, [](GameObject& root) { BuildInGamePanel(root); });
    engine::Resources::Register(GameOverPanelPath,
                                [](GameObject& root) { BuildGameOverPanel(root, false, true); });
}

}  // namespace Game::Scripts::UI
