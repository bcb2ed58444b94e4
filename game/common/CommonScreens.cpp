/*
 * Builds the shared popups, overlays and main menu from plain UI objects, and puts them in the
 * hands of the navigation managers. A builder receives a bare root, lays out a card on it and adds
 * the view component with its references wired. The table in Screens() ties a content type to its
 * builder and layer; RegisterPrefabs stores the builders as resources, and the install functions
 * load, instantiate and define them under the same content type. The install functions register
 * first themselves, so callers need no separate call. The main menu stays out of the table because
 * it belongs to the panel manager.
 */
#include "game/common/CommonScreens.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Color.h"
#include "engine/content/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiObjects.h"
#include "game/common/AdContentTypes.h"
#include "game/common/AdsNotReadyOverlay.h"
#include "game/common/ConsentOverlay.h"
#include "game/common/IDFAAuthorizationOverlay.h"
#include "game/common/LoadingOverlay.h"
#include "game/common/MainMenuPanel.h"
#include "game/common/NoAdsPopup.h"
#include "game/common/NoInternetOverlay.h"
#include "game/common/SettingsPopup.h"
#include "game/common/SliderButton.h"
#include "game/common/TavButton.h"
#include "game/common/UpdateRequiredPopup.h"
#include "navigation/CommonContentTypes.h"
#include "navigation/OverlayManager.h"
#include "navigation/PanelManager.h"
#include "navigation/PopupManager.h"

namespace Game::TavloTemplates::UI::Common::Scripts::Views {

namespace {

using engine::Color;
using engine::GameObject;
using engine::ui::Image;
using engine::ui::ImageShape;
using engine::ui::RectTransform;
using engine::ui::Text;

// The game's palette, as on its own screens: the dark ink of the HUD's pills for cards, the deep
// blue of the level-end screen for the dimming, warm orange for the call to action, white type.
constexpr Color Backdrop = Color::FromHex("1B1E3C").WithAlpha(0.72f);
constexpr Color Card = Color::FromHex("2B2D42");
constexpr Color Accent = Color::FromHex("FF8C42");
constexpr Color Muted = Color::FromHex("6B6F8A");
constexpr Color Ink{1.0f, 1.0f, 1.0f, 1.0f};

// Anchors on the parent's opposite corners plus a zero size delta make the rectangle as large as
// its parent: under a 1080 by 1920 parent it measures 1080 by 1920, and it follows the parent when
// that is resized.
RectTransform* Stretch(GameObject* object) {
    RectTransform* rt = engine::ui::Rt(object);
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({0, 0});
    rt->SetAnchoredPosition({0, 0});
    return rt;
}

// Position is the offset from the parent's centre, x to the right and y upwards, so the layouts
// below read as distances from the middle of the card. The size is fixed and does not follow the
// parent. The object is returned so that the call can wrap CreateUiObject in one expression.
GameObject* Place(GameObject* object, glm::vec2 position, glm::vec2 size) {
    RectTransform* rt = engine::ui::Rt(object);
    rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt->SetAnchoredPosition(position);
    rt->SetSizeDelta(size);
    return object;
}

// Adds a new Image, so call it once on an object that has none yet. The image is returned because
// callers still need it, as a button's target graphic or a switch's fill.
Image* Panel(GameObject* object, Color color, float radius = 36.0f) {
    Image* image = object->AddComponent<Image>();
    image->SetShape(ImageShape::RoundedRect);
    image->SetCornerRadius(radius);
    image->SetColor(color);
    return image;
}

// Rich text is on for every label: titles use <b> and the consent text uses link and colour tags,
// so a literal angle bracket in a text may be read as markup.
Text* Label(GameObject* parent, const char* name, std::string text, glm::vec2 position, glm::vec2 size,
            float fontSize, bool bold = false) {
    GameObject* object = Place(engine::ui::CreateUiObject(name, parent), position, size);
    Text* label = object->AddComponent<Text>();
    label->SetText(std::move(text));
    label->SetFontSize(fontSize);
    label->SetBold(bold);
    label->SetRichText(true);
    label->SetWordWrap(true);
    label->SetAlignment(engine::ui::TextAlignment::Center);
    label->SetVerticalAlignment(engine::ui::TextVerticalAlignment::Middle);
    label->SetColor(Ink);
    // Lets a touch pass through the caption to the button beneath it. A text that must be tapped
    // itself has to turn this on again, as the consent overlay does.
    label->SetRaycastTarget(false);
    return label;
}

// Shape and type follow from the height: at 120 high the corner radius is 60, which gives a full
// pill, and the caption is 50.4 in size. The caption's box is as wide as the button, so a long
// text wraps instead of running over the edge. No click handler is attached; that is left to the
// builder or the view.
TavButton* MakeButton(GameObject* parent, const char* name, const char* caption, glm::vec2 position,
                      glm::vec2 size, Color color) {
    GameObject* object = Place(engine::ui::CreateUiObject(name, parent), position, size);
    Image* background = Panel(object, color, size.y * 0.5f);
    auto* button = object->AddComponent<TavButton>();
    button->SetTargetGraphic(background);
    Label(object, "Caption", caption, {0, 0}, size, size.y * 0.42f, true);
    return button;
}

// The common frame of every screen: a dimming backdrop over the whole screen and a centred card.
GameObject* Frame(GameObject& root, glm::vec2 cardSize) {
    // The root arrives without a layout of its own, so it gets a RectTransform before it is
    // stretched over its parent.
    root.AddComponent<RectTransform>();
    Stretch(&root);
    // InstallCommonScreens looks this child up by the name "Backdrop" directly under the root;
    // renaming or nesting it would leave the dimming doubled when a shared backdrop is used. It is
    // made before the card so that the card lies over it.
    GameObject* backdrop = engine::ui::CreateUiObject("Backdrop", &root);
    Stretch(backdrop);
    backdrop->AddComponent<Image>()->SetColor(Backdrop);
    GameObject* card = Place(engine::ui::CreateUiObject("Card", &root), {0, 0}, cardSize);
    Panel(card, Card);
    return card;
}

// A popup's or overlay's close cross in the card's top-right corner.
engine::ui::Button* CloseCross(GameObject* card, glm::vec2 cardSize) {
    // The centre lies 56 units in from both edges and the circle's radius is 38, which leaves a
    // gap of 18. On an 820 by 560 card that is the point (354, 224). The size passed in must be
    // the one the card was framed with, or the cross leaves the corner.
    GameObject* object = Place(engine::ui::CreateUiObject("CloseButton", card),
                               {cardSize.x * 0.5f - 56.0f, cardSize.y * 0.5f - 56.0f}, {76, 76});
    Image* image = object->AddComponent<Image>();
    image->SetShape(ImageShape::Circle);
    image->SetColor(Muted);
    auto* button = object->AddComponent<TavButton>();
    button->SetTargetGraphic(image);
    Label(object, "Cross", "X", {0, 0}, {76, 76}, 40, true);
    return button;
}

// The tracking pre-prompt gets no close cross: it is left through one of its two buttons or
// through a status change.
void BuildIdfaOverlay(GameObject& root) {
    const glm::vec2 cardSize{860, 1100};
    GameObject* card = Frame(root, cardSize);
    // Glow and shield share one centre. With diameters of 420 and 260, a ring 80 units wide shows
    // around the shield, and that ring is what the overlay pulses.
    GameObject* glow = Place(engine::ui::CreateUiObject("Glow", card), {0, 250}, {420, 420});
    Image* glowImage = glow->AddComponent<Image>();
    glowImage->SetShape(ImageShape::Circle);
    glowImage->SetColor(Color(Accent.r, Accent.g, Accent.b, 0.55f));
    GameObject* shield = Place(engine::ui::CreateUiObject("Shield", card), {0, 250}, {260, 260});
    Image* shieldImage = shield->AddComponent<Image>();
    shieldImage->SetShape(ImageShape::Circle);
    shieldImage->SetColor(Accent);
    auto* overlay = root.AddComponent<IDFAAuthorizationOverlay>();
    overlay->_glowImage = glowImage;
    // The default texts only fill the labels until the overlay opens, when it replaces them with
    // the remote settings' values.
    overlay->_headerText =
        Label(card, "Header", IDFAAuthorizationOverlay::HeaderDefault, {0, -60}, {760, 200}, 50, true);
    overlay->_descriptionText =
        Label(card, "Description", IDFAAuthorizationOverlay::DescriptionDefault, {0, -210}, {760, 100}, 38);
    // No handlers are added here, because the overlay subscribes to both buttons each time it
    // opens; adding them here too would run a choice twice.
    overlay->_allowButton = MakeButton(card, "AllowButton", "Allow", {0, -350}, {560, 120}, Accent);
    overlay->_laterButton = MakeButton(card, "LaterButton", "Later", {0, -480}, {360, 90}, Muted);
}

// The card has no close cross, so the update button is its one control.
void BuildUpdateRequiredPopup(GameObject& root) {
    GameObject* card = Frame(root, {820, 700});
    auto* popup = root.AddComponent<UpdateRequiredPopup>();
    Label(card, "Title", "<b>Update required</b>", {0, 220}, {720, 110}, 60, true);
    Label(card, "Body", "A new version of the game is available. Update to keep playing.", {0, 40},
          {700, 200}, 40);
    popup->_okButton = MakeButton(card, "OkButton", "Update", {0, -220}, {520, 120}, Accent);
}

void BuildNoAdsPopup(GameObject& root) {
    const glm::vec2 cardSize{820, 760};
    GameObject* card = Frame(root, cardSize);
    auto* popup = root.AddComponent<NoAdsPopup>();
    Label(card, "Title", "<b>No more ads</b>", {0, 250}, {720, 110}, 60, true);
    // The caption is a child of the badge, so the single reference given to the popup covers both.
    GameObject* element = Place(engine::ui::CreateUiObject("NoAdsElement", card), {0, 60}, {220, 220});
    Image* badge = element->AddComponent<Image>();
    badge->SetShape(ImageShape::Circle);
    badge->SetColor(Accent);
    Label(element, "Badge", "AD", {0, 0}, {220, 220}, 80, true);
    popup->_noAdsElement = element;
    popup->_purchaseNoAdsButton =
        MakeButton(card, "PurchaseButton", "Remove ads", {0, -230}, {560, 120}, Accent);
    popup->CloseButton = CloseCross(card, cardSize);
}

// An on/off switch with its label, in one row of a card.
SliderButton* SwitchRow(GameObject* card, const char* name, const char* label, float y) {
    // The label's object is named after the switch, "SoundSwitch" giving "SoundSwitchLabel"; the
    // temporary string lives until the call has returned. Across the card the label spans -320 to
    // -20 and the track 50 to 290, so the two do not overlap.
    Label(card, (std::string(name) + "Label").c_str(), label, {-170, y}, {300, 100}, 46, true);
    GameObject* track = Place(engine::ui::CreateUiObject(name, card), {170, y}, {240, 100});
    Panel(track, Muted, 50);
    GameObject* fill = engine::ui::CreateUiObject("Fill", track);
    Stretch(fill);
    Image* fillImage = Panel(fill, Accent, 50);
    // The fill covers the whole track and is cut horizontally. It takes no touches, so they reach
    // the track, which carries the SliderButton.
    fillImage->SetFillMethod(engine::ui::FillMethod::Horizontal);
    fillImage->SetRaycastTarget(false);
    auto* slider = track->AddComponent<SliderButton>();
    // The two marks draw nothing; they only give the slider the knob's end positions. At 70 from
    // the centre, a knob of radius 42 reaches 112 of the track's 120, leaving 8 units, the same
    // gap as above and below it (100 high against 84).
    GameObject* onMark = Place(engine::ui::CreateUiObject("EnabledPosition", track), {70, 0}, {1, 1});
    GameObject* offMark = Place(engine::ui::CreateUiObject("DisabledPosition", track), {-70, 0}, {1, 1});
    // Makes one knob at the right-hand end and returns its transform, which is what the slider's
    // fields hold. Like the fill, a knob must not take the touch meant for the track.
    auto knob = [&](const char* knobName, Color color) {
        GameObject* object = Place(engine::ui::CreateUiObject(knobName, track), {70, 0}, {84, 84});
        Image* image = object->AddComponent<Image>();
        image->SetShape(ImageShape::Circle);
        image->SetColor(color);
        image->SetRaycastTarget(false);
        return object->GetTransform();
    };
    slider->_activeImage = fillImage;
    slider->_enabledPosition = onMark->GetTransform();
    slider->_disabledPosition = offMark->GetTransform();
    slider->_enabledKnob = knob("EnabledKnob", Ink);
    slider->_disabledKnob = knob("DisabledKnob", Color(0.85f, 0.87f, 0.92f, 1.0f));
    return slider;
}

// The view is added before the rows are built because the handlers capture its pointer. The
// switches and the button sit beneath the popup's own object.
void BuildSettingsPopup(GameObject& root) {
    const glm::vec2 cardSize{820, 560};
    GameObject* card = Frame(root, cardSize);
    auto* popup = root.AddComponent<SettingsPopup>();
    Label(card, "Title", "<b>Settings</b>", {0, 175}, {720, 110}, 64, true);

    SliderButton* sound = SwitchRow(card, "SoundSwitch", "Sound", 30);
    popup->_audioButton = sound;
    // The switches drive the settings.
    sound->SwitchedOn.Add([popup] { popup->SetVolume(true); });
    sound->SwitchedOff.Add([popup] { popup->SetVolume(false); });
    SliderButton* vibration = SwitchRow(card, "VibrationSwitch", "Vibration", -110);
    popup->_vibrationButton = vibration;
    vibration->SwitchedOn.Add([popup] { popup->SetVibration(true); });
    vibration->SwitchedOff.Add([popup] { popup->SetVibration(false); });

    // This row is tight: centred at -215 and 110 high it spans -270 to -160, starting just where
    // the vibration row ends (-110 - 50) and stopping 10 units above the card's lower edge at
    // -280. Another row needs a taller card and new positions.
    popup->_restoreButton =
        MakeButton(card, "RestoreButton", "Restore purchases", {0, -215}, {560, 110}, Muted);
    popup->_restoreButton->OnClick.Add([popup] { popup->RestorePurchase(); });
    popup->CloseButton = CloseCross(card, cardSize);
}

// Repeats the layout of Frame with a stronger dimming, 0.86 instead of 0.72, since Frame takes no
// backdrop colour. A change to the common frame has to be made here as well.
void BuildMainMenuPanel(GameObject& root) {
    root.AddComponent<RectTransform>();
    Stretch(&root);
    // The whole screen takes the touches, so the level behind the menu gets none.
    GameObject* backdrop = engine::ui::CreateUiObject("Backdrop", &root);
    Stretch(backdrop);
    backdrop->AddComponent<Image>()->SetColor(Color(Backdrop.r, Backdrop.g, Backdrop.b, 0.86f));
    const glm::vec2 cardSize{820, 820};
    GameObject* card = Place(engine::ui::CreateUiObject("Card", &root), {0, 0}, cardSize);
    Panel(card, Card);
    auto* menu = root.AddComponent<MainMenuPanel>();
    Label(card, "Title", "<b>Menu</b>", {0, 280}, {720, 120}, 72, true);
    TavButton* play = MakeButton(card, "PlayButton", "Play", {0, 80}, {560, 130}, Accent);
    play->OnClick.Add([menu] { menu->Play(); });
    TavButton* settings = MakeButton(card, "SettingsButton", "Settings", {0, -90}, {560, 120}, Muted);
    settings->OnClick.Add([menu] { menu->OpenSettings(); });
    menu->_playButton = play;
    menu->_settingsButton = settings;
    Label(card, "QuitHint", "Press back twice to quit", {0, -280}, {720, 80}, 36);
}

// No button and no close cross: nothing on the card lets the player dismiss it, so closing it is
// up to code.
void BuildNoInternetOverlay(GameObject& root) {
    GameObject* card = Frame(root, {820, 600});
    root.AddComponent<NoInternetOverlay>();
    Label(card, "Title", "<b>No internet connection</b>", {0, 150}, {720, 110}, 54, true);
    Label(card, "Body", "Please check your connection. The game continues as soon as you are back online.",
          {0, -60}, {700, 240}, 38);
}

// Like the no-internet notice, this card offers no control and has to be closed by code.
void BuildLoadingOverlay(GameObject& root) {
    GameObject* card = Frame(root, {520, 300});
    root.AddComponent<LoadingOverlay>();
    Label(card, "Title", "<b>Loading...</b>", {0, 0}, {460, 120}, 56, true);
}

// The cross is the only control, and it is handed to the view through its CloseButton field.
void BuildAdsNotReadyOverlay(GameObject& root) {
    const glm::vec2 cardSize{780, 520};
    GameObject* card = Frame(root, cardSize);
    auto* overlay = root.AddComponent<Ad::Scripts::Views::AdsNotReadyOverlay>();
    Label(card, "Title", "<b>Video not ready</b>", {0, 110}, {700, 110}, 54, true);
    Label(card, "Body", "Please try again in a moment.", {0, -40}, {680, 120}, 40);
    overlay->CloseButton = CloseCross(card, cardSize);
}

void BuildConsentOverlay(GameObject& root) {
    GameObject* card = Frame(root, {860, 760});
    auto* overlay = root.AddComponent<ConsentOverlay>();
    Label(card, "Title", "<b>Before you play</b>", {0, 270}, {760, 110}, 58, true);
    Text* links =
        Label(card, "LinkText",
              "By playing you agree to our <link=\"https://nomfare.example/terms\"><color=#02CE55>Terms of "
              "Service</color></link> and <link=\"https://nomfare.example/privacy\"><color=#02CE55>Privacy "
              "Policy</color></link>.",
              {0, 40}, {740, 320}, 46);
    // Label turns touches off, but here the text itself is tapped for its links, so it has to
    // receive them.
    links->SetRaycastTarget(true);
    overlay->_linkText = links;
    TavButton* ok = MakeButton(card, "OkButton", "OK", {0, -250}, {480, 120}, Accent);
    ok->OnClick.Add([overlay] { overlay->OnOkButtonClicked(); });
}

// One row of the screen table. The content type serves both as the end of the resource path and as
// the name in the manager, so the two cannot drift apart. The builder is a plain function pointer,
// which rules out lambdas with captures. The popup flag selects layer and manager together.
struct ScreenPrefab {
    const char* contentType;
    void (*build)(GameObject&);
    bool isPopup;
};

// Built on the first call and kept from then on. A new popup or overlay needs a builder and a row
// here; registration and installation both walk this table. Rows are instantiated in this order.
const std::vector<ScreenPrefab>& Screens() {
    static const std::vector<ScreenPrefab> screens = {
        {TavloNavigation::CommonContentTypes::IDFAAuthorizationOverlay, BuildIdfaOverlay, false},
        {TavloNavigation::CommonContentTypes::UpdateRequiredPopup, BuildUpdateRequiredPopup, true},
        {TavloNavigation::CommonContentTypes::NoInternetOverlay, BuildNoInternetOverlay, false},
        {TavloNavigation::CommonContentTypes::LoadingOverlay, BuildLoadingOverlay, false},
        {Ad::Scripts::Models::AdContentTypes::AdsNotReadyOverlay, BuildAdsNotReadyOverlay, false},
        {CommonScreens::ConsentOverlayType, BuildConsentOverlay, false},
        {CommonScreens::SettingsPopupType, BuildSettingsPopup, true},
        {CommonScreens::NoAdsPopupType, BuildNoAdsPopup, true},
    };
    return screens;
}

constexpr const char* MainMenuType = TavloNavigation::CommonContentTypes::MainMenuPanel;

}  // namespace

// Each path is tested on its own, so after a partial clear only the absent prefabs are added, and
// a prefab already stored under such a path is kept. "SettingsPopup", for example, is looked up as
// "UI/Common/SettingsPopup".
void CommonScreens::RegisterPrefabs() {
    for (const ScreenPrefab& screen : Screens()) {
        const std::string path = PathOf(screen.contentType);
        if (!engine::Resources::Has(path))
            engine::Resources::Register(path, screen.build, false);
    }
    if (!engine::Resources::Has(PathOf(MainMenuType)))
        engine::Resources::Register(PathOf(MainMenuType), BuildMainMenuPanel, false);
}

// Returns null when the prefab or the panel manager is absent, and checks both before
// instantiating so that no ownerless menu is left behind. A null canvas is allowed and gives a
// menu without a parent. Call it once per manager, since each successful call makes another menu.
MainMenuPanel* CommonScreens::InstallMainMenu(engine::GameObject* canvas,
                                              TavloNavigation::PanelManager* panels) {
    RegisterPrefabs();
    const engine::Prefab* prefab = engine::Resources::Load(PathOf(MainMenuType));
    if (!prefab || !panels)
        return nullptr;
    GameObject* object = engine::Instantiate(*prefab, canvas ? canvas->GetTransform() : nullptr);
    // Switched off before the manager learns of it, so the menu stays out of sight until it is
    // opened.
    object->SetActive(false);
    auto* menu = object->GetComponent<MainMenuPanel>();
    panels->AddDefinition(MainMenuType, menu);
    return menu;
}

// Lets the owner of a shared backdrop dim with the same colour and strength, 0.72, as the screens'
// own backdrops.
engine::Color CommonScreens::BackdropColor() {
    return Backdrop;
}

// Popups and overlays share one parent here, and the screens keep their own dimming because no
// shared backdrop is assumed.
void CommonScreens::InstallCommonScreens(engine::GameObject* parent, TavloNavigation::PopupManager* popups,
                                         TavloNavigation::OverlayManager* overlays) {
    InstallCommonScreens(parent, parent, popups, overlays, false);
}

// Both layers may be null, which leaves the screens without a parent. A null manager only skips
// the definition of its screens; their objects are still made. Each call makes a new set of
// instances, so call it once for a pair of managers.
void CommonScreens::InstallCommonScreens(engine::GameObject* popupLayer, engine::GameObject* overlayLayer,
                                         TavloNavigation::PopupManager* popups,
                                         TavloNavigation::OverlayManager* overlays, bool sharedBackdrop) {
    RegisterPrefabs();
    for (const ScreenPrefab& screen : Screens()) {
        const engine::Prefab* prefab = engine::Resources::Load(PathOf(screen.contentType));
        // A prefab that cannot be loaded costs only its own screen; the rest are still installed.
        if (!prefab)
            continue;
        GameObject* parent = screen.isPopup ? popupLayer : overlayLayer;
        GameObject* object = engine::Instantiate(*prefab, parent ? parent->GetTransform() : nullptr);
        if (sharedBackdrop) {
            // Only this instance turns transparent, while the builder keeps its colour, so another
            // install without a shared backdrop still dims. The image stays in place because it is
            // what stops touches from reaching the level.
            if (engine::Transform* backdrop = object->GetTransform()->Find("Backdrop"))
                if (auto* image = backdrop->GetGameObject()->GetComponent<Image>())
                    image->SetColor(engine::Color(Backdrop.r, Backdrop.g, Backdrop.b, 0));
        }
        // Found through the common base class, so the loop needs no knowledge of the concrete
        // views.
        auto* view = object->GetComponent<TavloNavigation::ContentBase>();
        // The managers are different types, so one side is cast to the base to give the
        // conditional a common pointer type.
        TavloNavigation::ContentManagerBase* manager =
            screen.isPopup ? static_cast<TavloNavigation::ContentManagerBase*>(popups) : overlays;
        if (view && manager)
            manager->AddDefinition(screen.contentType, view);
    }
}

}  // namespace Game::TavloTemplates::UI::Common::Scripts::Views
