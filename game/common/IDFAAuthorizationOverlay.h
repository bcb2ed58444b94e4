#pragma once
// The tracking pre-prompt: the game's own screen shown before the system's tracking dialog. "Allow"
// asks the system for authorisation (the overlay stays until the answer arrives), "Later" closes
// it and lets the client carry on. Each showing is counted on the device, and the choice is
// reported to analytics and attribution with the A/B test context.

#include <memory>
#include <string>

#include "engine/base/Color.h"
#include "engine/event/Event.h"
#include "engine/tween/Tween.h"
#include "game/common/IDFAAuthorizationOverlayParams.h"
#include "gm/remote/RemoteVariable.h"
#include "gm/tracking/TavGmIDFAController.h"
#include "navigation/OverlayView.h"
#include "runtime/log/TavLog.h"

namespace engine::ui {
class Button;
class Image;
class Text;
}  // namespace engine::ui

namespace Game::TavloTemplates::UI::Common::Scripts::Views {

class IDFAAuthorizationOverlay : public TavloNavigation::OverlayView {
public:
    using OverlayView::Open;

    static constexpr const char* _totalShowCountKey = "attOverlayTotalShowCountKey";
    static constexpr const char* HeaderKey = "idfaAuthorizationHeader";
    static constexpr const char* HeaderDefault =
        "<b><color=#02CE55>Allow now</color></b>, so you will not be distracted by random ads later!";
    static constexpr const char* DescriptionKey = "idfaAuthorizationDesc";
    static constexpr const char* DescriptionDefault = "97% of users want to see tailored ads.";
    static constexpr float GlowSeconds = 0.6f;

    // How many times the pre-prompt has been shown on this device.
    static int _totalShowCount();
    static void _setTotalShowCount(int value);

    // Scene data.
    engine::ui::Text* _headerText = nullptr;
    engine::ui::Text* _descriptionText = nullptr;
    engine::ui::Button* _laterButton = nullptr;
    engine::ui::Button* _allowButton = nullptr;
    engine::ui::Image* _glowImage = nullptr;

    // The parameters of the current showing (none when opened with another kind).
    const std::shared_ptr<Models::IDFAAuthorizationOverlayParams>& CurrentParams() const { return _params; }
    bool OpenedAtStart() const { return _params && _params->OpenedAtStart; }
    bool IsInitial() const { return _params && _params->IsInitial; }

    void Open(TavloNavigation::Models::OverlayParamsPtr overlayParams) override;
    void Close() override;

    void AllowClicked();
    void LaterClicked();

    void Awake() override;
    void OnDestroy() override;

private:
    void EnsureCreated();
    void OnAuthorizationStatusChanged(TavloGM::Models::IDFAAuthorizationStatus status);
    void SetButtonsInteractable(bool interactable);
    void DetachButtons();
    void StopGlow();
    void ReportDecision(const std::string& result);

    std::unique_ptr<TavloGM::RemoteSettings::RemoteString> _headerString;
    std::unique_ptr<TavloGM::RemoteSettings::RemoteString> _descriptionString;
    std::shared_ptr<Models::IDFAAuthorizationOverlayParams> _params;
    engine::Tween _glowTween;
    engine::Color _initialGlowColor = engine::Color::White();
    engine::EventToken _statusToken;
    engine::EventToken _laterToken;
    engine::EventToken _allowToken;
    bool _created = false;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
    TavloLog::TavLog Log{"IDFAAuthorizationOverlay", TavloLog::DebugLevels::Debug};
};

}  // namespace Game::TavloTemplates::UI::Common::Scripts::Views
