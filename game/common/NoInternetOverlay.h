#pragma once
// The notice shown while the device is offline; it closes itself once a connection is back.

#include "engine/event/Event.h"
#include "navigation/OverlayView.h"

namespace Game::TavloTemplates::UI::Common::Scripts::Views {

class NoInternetOverlay : public TavloNavigation::OverlayView {
public:
    using OverlayView::Open;

    void Open(TavloNavigation::Models::OverlayParamsPtr overlayParams) override;
    void Close() override;
    void OnDestroy() override;

private:
    void OnConnectionStatusChanged(bool hasConnection);
    engine::EventToken _statusToken;
};

}  // namespace Game::TavloTemplates::UI::Common::Scripts::Views
