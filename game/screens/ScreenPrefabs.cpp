#include "game/screens/ScreenPrefabs.h"

#include <string>
#include <vector>

#include "engine/content/Prefab.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiObjects.h"
#include "game/screens/BellyMeter.h"
#include "game/screens/CoverArt.h"
#include "game/screens/CurrencyElement.h"
#include "game/screens/GameOverPanel.h"
#include "game/screens/InGamePanel.h"
#include "game/screens/InfoPanel.h"
#include "game/screens/LoadingIndicator.h"
#include "game/screens/LoadingPanel.h"
#include "game/screens/ProgressBar.h"
#include "game/screens/RewardPayoutLook.h"
#include "game/screens/RewardPraise.h"
#include "game/screens/ScreenArt.h"
#include "game/screens/SuccessWordsElement.h"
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

// One palette for every screen: dark ink pills over the level, warm orange and gold accents,
// green for progress and the main button.
const Color kInk = Color::FromHex("2B2D42");
const Color kPill = Color::FromHex("2B2D42").WithAlpha(0.72f);
const Color kPanel = Color::FromHex("FFFFFF");
const Color kCream = Color::FromHex("FFF3D6");
const Color kAccent = Color::FromHex("FF8C42");
const Color kAccentDark = Color::FromHex("C85A1E");
const Color kGreen = Color::FromHex("3BB273");
const Color kGreenDark = Color::FromHex("23804F");
const Color kGold = Color::FromHex("FFC83D");
const Color kGoldDark = Color::FromHex("C98A12");
const Color kSky = Color::FromHex("4D96FF");
const Color kSkyLight = Color::FromHex("DDEBFF");
const Color kRow = Color::FromHex("EEF2F8");
const Color kShadow = Color{0, 0, 0, 0.3f};

// Height of the HUD's top row (level title and coin counter), from the top edge.
constexpr float TopRowY = -92;
// The competitor window is laid out in the row sizes the reel is built for and shown enlarged.
constexpr float CompetitorWindowScale = 1.3f;
constexpr float CompetitorRowWidth = 640;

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

// A stretched child painted in one colour, inset by (left, bottom, right, top).
Image* Layer(GameObject* parent, const std::string& name, Color color, float radius, glm::vec4 insets = {}) {
    GameObject* go = Stretched(name, parent);
    engine::ui::Rt(go)->Stretch(insets.x, insets.y, insets.z, insets.w);
    return Paint(go, color, ImageShape::RoundedRect, radius);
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

// Light text over the level or a coloured shape: a dark rim and a soft drop shadow keep it legible.
Text* Readable(Text* label, Color rim = kInk, float rimWidth = 3.5f) {
    label->SetOutline(rim.WithAlpha(0.9f), rimWidth);
    label->SetShadow(Color{0, 0, 0, 0.35f}, {0, -rimWidth - 2});
    return label;
}

// A chunky button: a darker base shows under the face like its side, the caption sits on the face.
engine::ui::Button* MakeButton(GameObject* go, Color face, Color side, const std::string& caption,
                               float fontSize) {
    Image* base = Paint(go, side, ImageShape::RoundedRect, 36);
    base->SetRaycastTarget(true);
    Image* top = Layer(go, "Face", face, 36, {0, 12, 0, 0});
    auto* button = go->AddComponent<engine::ui::Button>();
    button->SetTargetGraphic(top);
    GameObject* captionHolder = Stretched("CaptionArea", go);
    engine::ui::Rt(captionHolder)->Stretch(0, 12, 0, 0);
    Readable(Label(captionHolder, "Caption", caption, fontSize, Color::White()), side, 3);
    return button;
}

Image* CoinIcon(GameObject* parent, const std::string& name, glm::vec2 anchor, glm::vec2 pos, float size) {
    GameObject* go = Ui(name, parent, anchor, pos, {size, size});
    Image* image = Paint(go, kGold, ImageShape::Icon);
    image->SetIcon(engine::ui::IconKind::Coin);
    return image;
}

// A coin with a darker rim, as it is shown on pills.
void RimmedCoin(GameObject* parent, glm::vec2 anchor, glm::vec2 pos, float size) {
    GameObject* rim = Ui("CoinRim", parent, anchor, pos, {size + 10, size + 10});
    Paint(rim, kGoldDark, ImageShape::Circle);
    CoinIcon(parent, "CoinIcon", anchor, pos, size);
}

// The coin counter block: a dark pill with the coin icon at its left end and the amount.
CurrencyElement* CoinCounter(GameObject* block) {
    Paint(block, kPill, ImageShape::RoundedRect, 46);
    GameObject* container = Stretched("CoinContainer", block);
    RimmedCoin(container, {0, 0.5f}, {46, 0}, 70);
    GameObject* textHolder = Stretched("Amount", container);
    engine::ui::Rt(textHolder)->Stretch(96, 0, 24, 0);
    Text* amount = Readable(Label(textHolder, "Text", "0", 48, Color::White(), true, TextAlignment::Left));
    auto* element = block->AddComponent<CurrencyElement>();
    element->_currencyText = amount;
    element->_coinContainer = container->GetTransform();
    element->_tweenLeftParent = Ui("LeftPlace", block, {0.5f, 0.5f}, {-300, 0}, {10, 10})->GetTransform();
    element->_tweenRightParent = Ui("RightPlace", block, {0.5f, 0.5f}, {300, 0}, {10, 10})->GetTransform();
    return element;
}

// The earned reward: a dark pill with a large coin and the amount.
Text* EarnedPill(GameObject* area) {
    Paint(area, kPill, ImageShape::RoundedRect, 60);
    RimmedCoin(area, {0, 0.5f}, {62, 0}, 88);
    GameObject* text = Stretched("Amount", area);
    engine::ui::Rt(text)->Stretch(120, 0, 30, 0);
    return Readable(Label(text, "Text", "+0", 64, Color::White()));
}

LB::UI::LeaderboardCompetitorElement* CompetitorRow(GameObject* parent, int index) {
    const float height = LB::Scripts::LeaderboardCompetitorsFrame::CompetitorElementHeight;
    const float y = (2 - index) * LB::Scripts::LeaderboardCompetitorsFrame::OneUnitMovementAmount;
    GameObject* go =
        Ui("Competitor_" + std::to_string(index), parent, {0.5f, 0.5f}, {0, y}, {CompetitorRowWidth, height});
    auto* row = go->AddComponent<LB::UI::LeaderboardCompetitorElement>();
    row->_selfRectTransform = engine::ui::Rt(go);
    row->_background = Paint(go, kRow, ImageShape::RoundedRect, 14);
    // The player's highlight lies under the row's texts.
    GameObject* frame = Stretched("OuterFrame", go);
    row->_outerFrame = Paint(frame, Color::White(), ImageShape::Rect);
    row->_outerFrameForFirstPosition =
        FilledFrameSprite(static_cast<int>(CompetitorRowWidth), static_cast<int>(height), 14, 4,
                          Color::FromHex("FFF1C2"), kGold);
    row->_outerFrameForNonFirstPosition = FilledFrameSprite(static_cast<int>(CompetitorRowWidth),
                                                            static_cast<int>(height), 14, 4, kSkyLight, kSky);
    frame->SetActive(false);
    GameObject* position = Ui("Position", go, {0, 0.5f}, {78, 0}, {130, height});
    row->_playerPositionText = Label(position, "Text", "#0", 28, kInk, true, TextAlignment::Left);
    GameObject* flag = Ui("Flag", go, {0, 0.5f}, {178, 0}, {45, 30});
    row->_countryFlag = Paint(flag, Color::White(), ImageShape::Rect);
    GameObject* name = Ui("Name", go, {0, 0.5f}, {420, 0}, {400, height});
    row->_playerNameText = Label(name, "Text", "", 28, kInk, true, TextAlignment::Left);
    return row;
}

LB::Scripts::LeaderboardLeagueIndicatorElement* LeagueCup(GameObject* parent, int index, int count,
                                                          const std::string& name) {
    const float spacing = 150;
    GameObject* go =
        Ui("League_" + name, parent, {0.5f, 0.5f}, {(index - (count - 1) * 0.5f) * spacing, 0}, {116, 116});
    auto* cup = go->AddComponent<LB::Scripts::LeaderboardLeagueIndicatorElement>();
    cup->LeagueName = name;
    GameObject* background = Stretched("Background", go);
    cup->_background = Paint(background, Color::White(), ImageShape::Circle);
    GameObject* frame = Stretched("OuterFrame", go);
    cup->_outerFrame = Paint(frame, Color::White(), ImageShape::Rect);
    cup->_outerFrame->SetSprite(FilledFrameSprite(116, 116, 58, 7, Color::Clear(), kGold));
    GameObject* enabled = Ui("EnabledCup", go, {0.5f, 0.5f}, {0, 2}, {72, 72});
    cup->_enabledCupImage = Paint(enabled, kGold, ImageShape::Icon);
    cup->_enabledCupImage->SetIcon(engine::ui::IconKind::Star);
    GameObject* disabled = Ui("DisabledCup", go, {0.5f, 0.5f}, {0, 2}, {64, 64});
    cup->_disabledCupImage = Paint(disabled, Color::FromHex("C3C9D4"), ImageShape::Icon);
    cup->_disabledCupImage->SetIcon(engine::ui::IconKind::Star);
    return cup;
}

LB::UI::LeaderboardTableElement* Leaderboard(GameObject* parent) {
    // The table object paints the card's shadow; the card itself lies a little higher.
    GameObject* go = Ui("LeaderboardTable", parent, {0.5f, 0.5f}, {0, 50}, {920, 650});
    Paint(go, kShadow, ImageShape::RoundedRect, 44);
    Layer(go, "Card", kPanel, 44, {0, 12, 0, -12});
    // The card steps aside while the reward's coins fly (see RewardPayoutLook).
    go->AddComponent<engine::ui::CanvasGroup>()->SetBlocksRaycasts(false);
    auto* table = go->AddComponent<LB::UI::LeaderboardTableElement>();
    table->_leagueData = LB::UI::LeagueData::DefaultLeagues();

    GameObject* header = Ui("Header", go, {0.5f, 1}, {0, -128}, {860, 232});
    Paint(header, kCream, ImageShape::RoundedRect, 32);
    GameObject* bar = Ui("LeagueBar", header, {0.5f, 1}, {0, -80}, {800, 130});
    for (int i = 0; i < static_cast<int>(table->_leagueData.size()); ++i)
        table->_leagueIndicatorElements.emplace_back(
            LeagueCup(bar, i, static_cast<int>(table->_leagueData.size()), table->_leagueData[i].LeagueName));
    GameObject* leagueText = Ui("LeagueName", header, {0.5f, 0}, {0, 42}, {800, 60});
    table->_leagueIndicatorText = Label(leagueText, "Text", "", 40, kAccentDark);

    const float windowHeight = 277.5f;
    GameObject* window =
        Ui("CompetitorsFrame", go, {0.5f, 0}, {0, 30 + windowHeight * CompetitorWindowScale * 0.5f},
           {CompetitorRowWidth + 20, windowHeight});
    window->GetTransform()->SetLocalScale(glm::vec3(CompetitorWindowScale));
    window->AddComponent<engine::ui::RectMask>();
    auto* database = window->AddComponent<LB::Scripts::LeaderboardDatabase>();
    auto* frame = window->AddComponent<LB::Scripts::LeaderboardCompetitorsFrame>();
    frame->_database = database;
    frame->_selfRectTransform = engine::ui::Rt(window);
    for (int i = 0; i < 5; ++i)
        frame->_competitorElements.emplace_back(CompetitorRow(window, i));
    table->_competitorsFrame = frame;

    // The card's own title on a ribbon across its top edge, so it reads as the leaderboard from the
    // moment it shows, while the climb plays and before the end message pops in above it.
    GameObject* ribbon = Ui("Ribbon", go, {0.5f, 1}, {0, 30}, {560, 96});
    Layer(ribbon, "Side", kAccentDark, 48);
    Layer(ribbon, "Face", kAccent, 48, {0, 9, 0, 0});
    GameObject* ribbonText = Stretched("TextArea", ribbon);
    engine::ui::Rt(ribbonText)->Stretch(16, 9, 16, 0);
    Readable(Label(ribbonText, "Text", "LEADERBOARD", 50, Color::White()), kAccentDark, 3);
    go->SetActive(false);
    return table;
}

}  // namespace

void ScreenPrefabs::BuildLoadingPanel(GameObject& root) {
    root.AddComponent<RectTransform>()->Stretch();
    Image* backdrop = Paint(&root, Color::White(), ImageShape::Rect);
    backdrop->SetSprite(VerticalGradientSprite(Color::FromHex("FFC25C"), Color::FromHex("FF7A45")));
    root.AddComponent<LoadingPanel>();
    GameObject* logo = Ui("Logo", &root, {0.5f, 0.5f}, {0, 330}, {400, 400});
    Paint(logo, Color::White(), ImageShape::Rect)->SetSprite(LogoFaceSprite());
    GameObject* title = Ui("Title", &root, {0.5f, 0.5f}, {0, 20}, {1000, 200});
    Readable(Label(title, "Text", "NOMFARE", 150, Color::White()), kAccentDark, 7);
    GameObject* tagline = Ui("Tagline", &root, {0.5f, 0.5f}, {0, -100}, {1000, 70});
    Label(tagline, "Text", "EAT  \xC2\xB7  GROW  \xC2\xB7  EAT MORE", 40, Color{1, 1, 1, 0.9f});

    GameObject* loading = Ui("Loading", &root, {0.5f, 0}, {0, 300}, {900, 80});
    Readable(Label(loading, "Text", "LOADING", 46, Color::White()), kAccentDark, 3);
    GameObject* dots = Ui("Dots", &root, {0.5f, 0}, {0, 210}, {300, 60});
    auto* indicator = dots->AddComponent<LoadingIndicator>();
    for (int i = 0; i < 3; ++i) {
        GameObject* dot = Ui("Dot_" + std::to_string(i), dots, {0.5f, 0.5f}, {(i - 1) * 70.0f, 0}, {44, 44});
        Paint(dot, Color::White(), ImageShape::Circle);
        indicator->_dots.emplace_back(dot->GetTransform());
    }
}

void ScreenPrefabs::BuildCover(GameObject& root) {
    // The loading screen's warm backdrop and mark, so the boot and every level swap look alike.
    Image* cover = Paint(&root, Color::White(), ImageShape::Rect);
    cover->SetSprite(VerticalGradientSprite(Color::FromHex("FFC25C"), Color::FromHex("FF7A45")));
    GameObject* art = Stretched("Art", &root);
    auto* group = art->AddComponent<engine::ui::CanvasGroup>();
    group->SetBlocksRaycasts(false);
    GameObject* logo = Ui("Logo", art, {0.5f, 0.5f}, {0, 250}, {360, 360});
    Paint(logo, Color::White(), ImageShape::Rect)->SetSprite(LogoFaceSprite());
    GameObject* level = Ui("Level", art, {0.5f, 0.5f}, {0, -30}, {1000, 170});
    Text* caption = Readable(Label(level, "Text", "", 120, Color::White()), kAccentDark, 7);
    auto* follower = art->AddComponent<CoverArt>();
    follower->_cover = cover;
    follower->_group = group;
    follower->_levelText = caption;
}

void ScreenPrefabs::BuildInGamePanel(GameObject& root) {
    root.AddComponent<RectTransform>()->Stretch();
    // Nothing of the HUD goes under a notch, rounded corners or a home bar.
    root.AddComponent<engine::ui::SafeArea>();
    auto* panel = root.AddComponent<InGamePanel>();

    GameObject* level = Ui("LevelText", &root, {0.5f, 1}, {0, TopRowY}, {400, 92});
    panel->_levelText = Readable(Label(level, "Text", "LEVEL 1", 60, Color::White()), kInk, 4);

    GameObject* counter = Ui("CurrencyElement", &root, {1, 1}, {-175, TopRowY}, {290, 92});
    CoinCounter(counter);

    // The settings button in the top row's free corner: a gear on a dark disc.
    GameObject* settings = Ui("SettingsButton", &root, {0, 1}, {100, TopRowY}, {104, 104});
    Image* disc = Paint(settings, kPill, ImageShape::Circle);
    disc->SetRaycastTarget(true);
    GameObject* gear = Ui("Gear", settings, {0.5f, 0.5f}, {0, 0}, {64, 64});
    for (int tooth = 0; tooth < 4; ++tooth) {
        GameObject* toothBar = Ui("Tooth", gear, {0.5f, 0.5f}, {0, 0}, {18, 66});
        toothBar->GetTransform()->SetLocalEulerAngles({0, 0, 45.0f * static_cast<float>(tooth)});
        Paint(toothBar, Color::White(), ImageShape::RoundedRect, 5);
    }
    Paint(Ui("Wheel", gear, {0.5f, 0.5f}, {0, 0}, {48, 48}), Color::White(), ImageShape::Circle);
    Paint(Ui("Hub", gear, {0.5f, 0.5f}, {0, 0}, {20, 20}), kInk, ImageShape::Circle);
    auto* settingsButton = settings->AddComponent<engine::ui::Button>();
    settingsButton->SetTargetGraphic(disc);
    panel->_settingsButton = settingsButton;

    GameObject* bar = Ui("ProgressBar", &root, {0.5f, 1}, {0, -196}, {600, 52});
    Paint(bar, kPill, ImageShape::RoundedRect, 26);
    GameObject* fillHolder = Stretched("Fill", bar);
    engine::ui::Rt(fillHolder)->Stretch(7, 7, 7, 7);
    Image* fill = Paint(fillHolder, kGreen, ImageShape::RoundedRect, 19);
    fill->SetFillMethod(engine::ui::FillMethod::Horizontal);
    fill->SetFillAmount(0);
    Text* percentage = Readable(Label(bar, "Percentage", "%0", 32, Color::White()), kInk, 3);
    // A gold notch where the next level unlocks, inside the fill's track.
    GameObject* track = Stretched("Track", bar);
    engine::ui::Rt(track)->Stretch(7, 7, 7, 7);
    GameObject* mark = engine::ui::CreateUiObject("UnlockMark", track);
    engine::ui::Rt(mark)->SetSizeDelta({8, 14});
    Paint(mark, kGold, ImageShape::RoundedRect, 4);
    auto* progress = bar->AddComponent<ProgressBar>();
    progress->_progressFill = fill;
    progress->_percentage = percentage;
    progress->_unlockMark = engine::ui::Rt(mark);

    // The belly meter under the bar: fill against capacity, red once the belly is full.
    GameObject* belly = Ui("BellyMeter", &root, {0.5f, 1}, {0, -258}, {300, 50});
    Paint(belly, kPill, ImageShape::RoundedRect, 25);
    GameObject* bellyIcon = Ui("Icon", belly, {0, 0.5f}, {28, 0}, {38, 38});
    Paint(bellyIcon, Color::FromHex("FFCDA0"), ImageShape::Circle);
    Layer(bellyIcon, "Navel", Color::FromHex("C98A5A"), 3, {16, 12, 16, 20});
    GameObject* bellyTrack = Stretched("Track", belly);
    engine::ui::Rt(bellyTrack)->Stretch(54, 9, 9, 9);
    Image* bellyFill = Paint(Stretched("Fill", bellyTrack), kGreen, ImageShape::RoundedRect, 16);
    bellyFill->SetFillMethod(engine::ui::FillMethod::Horizontal);
    bellyFill->SetFillAmount(0);
    auto* meter = belly->AddComponent<BellyMeter>();
    meter->_fill = bellyFill;
    meter->_color = kGreen;
    meter->_label = Readable(Label(bellyTrack, "Text", "0/0", 28, Color::White()), kInk, 3);

    // The banner: an orange pill over its darker side, below the top row and clear of the notice.
    GameObject* info = Ui("InfoPanel", &root, {0.5f, 0.5f}, {0, 420}, {880, 130});
    GameObject* banner = Stretched("Banner", info);
    Layer(banner, "Side", kAccentDark, 65);
    Layer(banner, "Face", kAccent, 65, {0, 10, 0, 0});
    auto* infoPanel = info->AddComponent<InfoPanel>();
    infoPanel->_infoPanel = banner;
    GameObject* infoTextHolder = Stretched("TextArea", banner);
    engine::ui::Rt(infoTextHolder)->Stretch(20, 10, 20, 0);
    infoPanel->_infoText = Readable(Label(infoTextHolder, "Text", "", 54, Color::White()), kAccentDark, 3);
    banner->SetActive(false);

    GameObject* notification = Ui("Notification", &root, {0.5f, 0.5f}, {0, 220}, {900, 100});
    Text* line = Readable(Label(notification, "Text", "", 58, Color::White()), kInk, 4);
    // Above the upgrade buttons when a message is shown at the bottom.
    GameObject* bottom = Ui("BottomPlace", &root, {0.5f, 0}, {0, 480}, {10, 10});
    auto* notice = notification->AddComponent<UiNotification>();
    notice->_txtNotification = line;
    notice->_bottomTransform = bottom->GetTransform();
    line->GetGameObject()->SetActive(false);
}

void ScreenPrefabs::BuildGameOverPanel(GameObject& root, bool adsAvailable, bool leaderboardActive) {
    root.AddComponent<RectTransform>()->Stretch();
    // Opaque: nothing of the level behind (the head's dark hair) shows through around the card.
    Image* backdrop = Paint(&root, Color::White(), ImageShape::Rect);
    backdrop->SetSprite(VerticalGradientSprite(Color::FromHex("3B3F8C"), Color::FromHex("1B1E3C")));
    auto* panel = root.AddComponent<GameOverPanel>();
    // The backdrop fills the screen; everything on it keeps clear of a notch and a home bar.
    GameObject* content = Stretched("SafeArea", &root);
    content->AddComponent<engine::ui::SafeArea>();
    panel->_adsAvailable = adsAvailable;
    panel->_isLeaderboardActive = leaderboardActive;
    panel->_victoryEmoji = VictoryEmojiSprite();
    panel->_defeatEmoji = DefeatEmojiSprite();

    // The top banner rests above the screen and drops in with the coin counter, which lands where
    // the in-level counter sits so the reward flies to the place the player knows.
    GameObject* top = engine::ui::CreateUiObject("TopArea", content);
    RectTransform* topRect = engine::ui::Rt(top);
    topRect->SetAnchors({0, 1}, {1, 1});
    topRect->SetPivot({0.5f, 1});
    topRect->SetSizeDelta({0, -2 * TopRowY});
    topRect->SetAnchoredPosition({0, 225});
    panel->_topArea = topRect;
    GameObject* counter = Ui("CurrencyElement", top, {1, 0.5f}, {-175, 0}, {290, 92});
    CoinCounter(counter);
    panel->_currencyElement = engine::ui::Rt(counter);

    // The end message sits just above the leaderboard card or the emoji's rays.
    const float messageY = leaderboardActive && !adsAvailable ? 580.0f : 660.0f;
    GameObject* message = Ui("LevelCompleteMessage", content, {0.5f, 0.5f}, {0, messageY}, {1000, 250});
    panel->_levelCompleteMessage = Readable(Label(message, "Text", "", 92, Color::White()), kAccentDark, 6);
    panel->_levelCompleteMessage->SetLineSpacing(0.95f);

    // The emoji block with its rays.
    GameObject* emoji = Ui("EmojiArea", content, {0.5f, 0.5f}, {0, 50}, {360, 360});
    GameObject* rays = Ui("Rays", emoji, {0.5f, 0.5f}, {0, 0}, {600, 600});
    Image* rayImage = Paint(rays, kGold.WithAlpha(0.45f), ImageShape::Icon);
    rayImage->SetIcon(engine::ui::IconKind::Star);
    GameObject* face = Stretched("Emoji", emoji);
    panel->_emojiImage = Paint(face, Color::White(), ImageShape::Rect);
    panel->_emojiArea = engine::ui::Rt(emoji);
    panel->_emojiBackground = rays;
    emoji->SetActive(false);

    panel->_leaderboardTableElement = Leaderboard(content);

    // The plain layout.
    GameObject* plain = Stretched("NonAdGroup", content);
    GameObject* plainEarned = Ui("EarnedAmountArea", plain, {0.5f, 0.5f}, {0, -395}, {440, 120});
    panel->_uiGroupWithNoAd.EarnedAmountText = EarnedPill(plainEarned);
    GameObject* plainClaim = Ui("ClaimButton", plain, {0.5f, 0.5f}, {0, -600}, {480, 150});
    panel->_uiGroupWithNoAd.ClaimButton = MakeButton(plainClaim, kGreen, kGreenDark, "CLAIM", 68);
    panel->_uiGroupWithNoAd.EarnedAmountArea = engine::ui::Rt(plainEarned);
    panel->_uiGroupWithNoAd.GroupMainObject = plain;
    panel->_uiGroupWithNoAd.InitialCoinTransform = engine::ui::Rt(plainEarned);
    plain->SetActive(false);

    // The advert layout: the multiplier gauge over its fields, the multiplied reward and two buttons.
    GameObject* ad = Stretched("AdGroup", content);
    GameObject* area = Ui("MultiplierArea", ad, {0.5f, 0.5f}, {0, -300}, {820, 100});
    Paint(area, kPill, ImageShape::RoundedRect, 26);
    const int values[] = {2, 3, 5, 3, 2};
    const Color fieldColors[] = {kSky, kGreen, kAccent, kGreen, kSky};
    for (int i = 0; i < 5; ++i) {
        GameObject* field =
            Ui("Field_" + std::to_string(i), area, {0.5f, 0.5f}, {(i - 2) * 160.0f, 0}, {152, 80});
        Paint(field, fieldColors[i], ImageShape::RoundedRect, 18);
        MultiplierField entry;
        entry.Field = engine::ui::Rt(field);
        entry.FieldText = Readable(Label(field, "Text", "", 44, Color::White()), kInk, 2.5f);
        entry.MultiplierValue = values[i];
        panel->_multiplierFields.push_back(entry);
    }
    // A field counts when its centre is right of the gauge, so the start and end sit at the
    // outer edges of the first and last fields.
    GameObject* start = Ui("GaugeStart", area, {0.5f, 0.5f}, {-395, 0}, {10, 10});
    GameObject* end = Ui("GaugeEnd", area, {0.5f, 0.5f}, {395, 0}, {10, 10});
    GameObject* gauge = Ui("Gauge", area, {0.5f, 0.5f}, {-395, 0}, {44, 140});
    Image* needle = Paint(gauge, Color::White(), ImageShape::Icon);
    needle->SetIcon(engine::ui::IconKind::ArrowDown);
    GameObject* adEarned = Ui("EarnedAmountArea", ad, {0.5f, 0.5f}, {0, -445}, {440, 120});
    Text* multiplied = EarnedPill(adEarned);
    GameObject* adClaim = Ui("ClaimButton", ad, {0.5f, 0.5f}, {0, -615}, {480, 150});
    GameObject* reject = Ui("RejectButton", ad, {0.5f, 0.5f}, {0, -750}, {360, 80});
    Image* rejectArea = Paint(reject, Color::Clear());
    rejectArea->SetRaycastTarget(true);
    panel->_rejectButton = reject->AddComponent<engine::ui::Button>();
    Readable(Label(reject, "Caption", "No, thanks", 42, Color{1, 1, 1, 0.85f}, true), kInk, 2.5f);
    panel->_uiGroupWithAd.ClaimButton = MakeButton(adClaim, kGreen, kGreenDark, "CLAIM", 68);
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

    // The praise word that pops where the buttons were when a won level's reward is taken.
    GameObject* praise =
        Ui("SuccessWords", content, {0.5f, 0.5f}, {0, adsAvailable ? -650.0f : -600.0f}, {900, 160});
    GameObject* word = Stretched("Word", praise);
    auto* words = praise->AddComponent<SuccessWordsElement>();
    words->_successWord = Readable(Label(word, "Text", "", 100, kGold), kAccentDark, 6);
    auto* wiring = praise->AddComponent<RewardPraise>();
    wiring->_panel = panel;
    wiring->_successWords = words;
    auto* payout = praise->AddComponent<RewardPayoutLook>();
    payout->_panel = panel;
    payout->_card = panel->_leaderboardTableElement->GetGameObject()->GetComponent<engine::ui::CanvasGroup>();
    payout->_plainPill = plainEarned->AddComponent<engine::ui::CanvasGroup>();
    payout->_adPill = adEarned->AddComponent<engine::ui::CanvasGroup>();

    // The coins that fly to the banner's counter.
    GameObject* flight = Ui("MovingCoins", content, {0.5f, 0.5f}, {0, 0}, {10, 10});
    auto* animator = flight->AddComponent<MovingCoinAnimator>();
    for (int i = 0; i < 8; ++i) {
        GameObject* coin = Ui("Coin_" + std::to_string(i), flight, {0.5f, 0.5f}, {0, 0}, {80, 80});
        Paint(coin, kGoldDark, ImageShape::Circle);
        CoinIcon(coin, "Face", {0.5f, 0.5f}, {0, 0}, 70);
        animator->_coins.emplace_back(coin);
    }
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
