#pragma once
// The notice that no advert is ready to be shown; it opens and closes like any overlay.

#include "navigation/OverlayView.h"

namespace Game::TavloTemplates::UI::Ad::Scripts::Views {

class AdsNotReadyOverlay : public TavloNavigation::OverlayView {};

}  // namespace Game::TavloTemplates::UI::Ad::Scripts::Views
