/*
 * Runs the tracking pre-prompt from its opening to the report of the player's choice. Open counts
 * the showing, subscribes to status changes and to both buttons, fills in the remote texts and
 * starts the pulsing glow. Allow keeps the overlay up with its buttons disabled and asks for
 * authorization; a status change then closes it. Later closes it right away and runs the
 * controller's callback. Both choices are reported with the values that held at the click.
 */
#include "game/common/IDFAAuthorizationOverlay.h"

#include <fmt/format.h>

#include "analytics/GmClient.h"
#include "analytics/TavAnalyticsController.h"
#include "analytics/TavGMAppsFlyerController.h"
#include "engine/core/GameObject.h"
#include "engine/json/Json.h"
#include "engine/storage/DeviceSettings.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "navigation/Nav.h"
#include "navigation/OverlayManager.h"

namespace Game::TavloTemplates::UI::Common::Scripts::Views {

namespace {
const char* BoolText(bool value) {
    return value ? "True" : "False";
}
}  // namespace

// Kept in the device settings and 0 when nothing is stored, so the first showing is reported as 1.
int IDFAAuthorizationOverlay::_totalShowCount() {
    return engine::DeviceSettings::GetInt(_totalShowCountKey, 0);
}

void IDFAAuthorizationOverlay::_setTotalShowCount(int value) {
    engine::DeviceSettings::SetInt(_totalShowCountKey, value);
}

void IDFAAuthorizationOverlay::Awake() {
    EnsureCreated();
}

// Reached from Awake and from Open, whichever comes first, and does its work once. The glow's
// colour has to be taken before a pulse changes it, or a half-faded alpha would become the
// starting value.
void IDFAAuthorizationOverlay::EnsureCreated() {
    if (_created)
        return;
    _created = true;
    _headerString = std::make_unique<TavloGM::RemoteSettings::RemoteString>(HeaderKey, HeaderDefault);
    _descriptionString =
        std::make_unique<TavloGM::RemoteSettings::RemoteString>(DescriptionKey, DescriptionDefault);
    if (_glowImage)
        _initialGlowColor = _glowImage->GetColor();
}

void IDFAAuthorizationOverlay::Open(TavloNavigation::Models::OverlayParamsPtr overlayParams) {
    EnsureCreated();
    // Params of another type leave this null. The cast has to come before the pointer is moved
    // into the base call below.
    _params = std::dynamic_pointer_cast<Models::IDFAAuthorizationOverlayParams>(overlayParams);
    _setTotalShowCount(_totalShowCount() + 1);

    // Removing the old token first leaves one subscription even if Open runs twice without a Close
    // between.
    TavloGM::TavGmIDFAController::AuthorizationStatusChanged.Remove(_statusToken);
    _statusToken = TavloGM::TavGmIDFAController::AuthorizationStatusChanged.Add(
        [this](TavloGM::Models::IDFAAuthorizationStatus status) { OnAuthorizationStatusChanged(status); });
    OverlayView::Open(std::move(overlayParams));

    // Close leaves the button handlers attached, so those of an earlier opening are dropped here;
    // otherwise one click would be handled and reported twice.
    DetachButtons();
    if (_laterButton)
        _laterToken = _laterButton->OnClick.Add([this] { LaterClicked(); });
    if (_allowButton)
        _allowToken = _allowButton->OnClick.Add([this] { AllowClicked(); });
    // A choice made in an earlier opening left the buttons disabled.
    SetButtonsInteractable(true);

    if (_headerText)
        _headerText->SetText(_headerString->Get());
    if (_descriptionText)
        _descriptionText->SetText(_descriptionString->Get());

    // The old tween has to end before the colour is reset, or it would go on writing over it.
    StopGlow();
    if (_glowImage) {
        _glowImage->SetColor(_initialGlowColor);
        engine::Color faded = _initialGlowColor;
        faded.a = 0.0f;
        // Fades to clear and back without end: a starting alpha of 0.55 goes to 0, then up to 0.55
        // again.
        _glowTween =
            engine::Tweens::ColorTo(_glowImage, faded, GlowSeconds).SetLoops(-1, engine::LoopType::Yoyo);
    }
}

// The glow is left at full alpha, not at its starting one; the next Open restores the starting
// colour before it pulses.
void IDFAAuthorizationOverlay::Close() {
    TavloGM::TavGmIDFAController::AuthorizationStatusChanged.Remove(_statusToken);
    _statusToken = {};
    OverlayView::Close();
    StopGlow();
    if (_glowImage) {
        engine::Color color = _initialGlowColor;
        color.a = 1.0f;
        _glowImage->SetColor(color);
    }
}

void IDFAAuthorizationOverlay::AllowClicked() {
    StopGlow();
    if (_glowImage) {
        engine::Color color = _initialGlowColor;
        color.a = 1.0f;
        _glowImage->SetColor(color);
    }
    // Blocks a second choice while the authorization is pending. The report goes out before the
    // request, whose status change closes the overlay.
    SetButtonsInteractable(false);
    ReportDecision("Allow");
    TavloGM::TavGmIDFAController::RequestAuthorization(OpenedAtStart(), IsInitial());
}

void IDFAAuthorizationOverlay::LaterClicked() {
    SetButtonsInteractable(false);
    ReportDecision("Later");
    auto* overlays = TavloNavigation::Nav::Overlay();
    // While this is the active view, closing goes through the manager so that its record of the
    // active view stays right; otherwise the overlay closes itself. The callback runs after that.
    if (overlays && overlays->ActiveView.Get() == this)
        overlays->Close();
    else
        CloseOverlay();
    TavloGM::TavGmIDFAController::ExecuteCallback();
}

// Any change of status ends the prompt, whatever the new value is.
void IDFAAuthorizationOverlay::OnAuthorizationStatusChanged(TavloGM::Models::IDFAAuthorizationStatus status) {
    (void)status;
    auto* overlays = TavloNavigation::Nav::Overlay();
    if (overlays && overlays->ActiveView.Get() == this)
        overlays->Close();
    else
        CloseOverlay();
}

// The report may run long after the click, when the overlay has been reopened or destroyed, so the
// flags and the count are copied now and the overlay itself is not captured. The logger's pointer
// is used only while _alive has not expired.
void IDFAAuthorizationOverlay::ReportDecision(const std::string& result) {
    const bool atStart = OpenedAtStart();
    const bool isInitial = IsInitial();
    const int showCount = _totalShowCount();
    std::weak_ptr<int> alive = _alive;
    const TavloLog::TavLog* log = &Log;
    TavloAnalytics::GmClient::Current().DoAfterInitialized(
        [alive, log, result, atStart, isInitial, showCount] {
            // Read inside the callback because the test id and group are wanted from the
            // initialised client, not as they stood at the click.
            const TavloAnalytics::GmClient& client = TavloAnalytics::GmClient::Current();
            const int abTestId = client.AbTestId();
            const int abTestGroup = client.AbTestGroup();
            const std::string details = fmt::format(
                "AbTestId: {}\nAbTestGroup: {}\nResult: {}\nAtStart: {}\nIsInitial: {}\nShowCount: {}",
                abTestId, abTestGroup, result, BoolText(atStart), BoolText(isInitial), showCount);
            // The overlay's logger goes with the overlay; a report that outlives it still goes out.
            if (!alive.expired())
                log->Debug("ATTCustomOverlay event Reported!\n" + details);

            engine::Json parameters = engine::Json::object();
            parameters["AbTestId"] = abTestId;
            parameters["AbTestGroup"] = abTestGroup;
            parameters["Result"] = result;
            parameters["AtStart"] = BoolText(atStart);
            parameters["IsInitial"] = BoolText(isInitial);
            parameters["Count"] = showCount;
            TavloAnalytics::TavAnalyticsController::Report("ATTCustomOverlay", std::nullopt, parameters);

            if (!alive.expired())
                log->Debug("AppsFlyer - ATTCustomOverlay event Reported!\n" + details);
            if (auto* appsFlyer = TavloGMAppsFlyer::TavGMAppsFlyerController::Instance()) {
                // AppsFlyer gets the same six values, all as text, whereas the analytics report
                // above keeps the numbers as numbers. Without an instance this report is skipped.
                appsFlyer->Report("ATTCustomOverlay", TavloGMAppsFlyer::TavGMAppsFlyerController::EventValues{
                                                          {"AbTestId", std::to_string(abTestId)},
                                                          {"AbTestGroup", std::to_string(abTestGroup)},
                                                          {"Result", result},
                                                          {"AtStart", BoolText(atStart)},
                                                          {"IsInitial", BoolText(isInitial)},
                                                          {"Count", std::to_string(showCount)},
                                                      });
            }
        });
}

void IDFAAuthorizationOverlay::SetButtonsInteractable(bool interactable) {
    if (_laterButton)
        _laterButton->SetInteractable(interactable);
    if (_allowButton)
        _allowButton->SetInteractable(interactable);
}

void IDFAAuthorizationOverlay::DetachButtons() {
    if (_laterButton && _laterToken)
        _laterButton->OnClick.Remove(_laterToken);
    if (_allowButton && _allowToken)
        _allowButton->OnClick.Remove(_allowToken);
    // Cleared tokens make a repeated call harmless.
    _laterToken = {};
    _allowToken = {};
}

void IDFAAuthorizationOverlay::StopGlow() {
    if (_glowTween)
        _glowTween.Kill();
}

// The status event is static and outlives the overlay; a handler left on it would call into a
// destroyed object if the overlay goes without being closed.
void IDFAAuthorizationOverlay::OnDestroy() {
    TavloGM::TavGmIDFAController::AuthorizationStatusChanged.Remove(_statusToken);
    StopGlow();
}

}  // namespace Game::TavloTemplates::UI::Common::Scripts::Views
