#pragma once
// The overlay shown while something loads; it opens and closes like any overlay.

#include "navigation/OverlayView.h"

namespace Game::TavloTemplates::UI::Common::Scripts::Views {

class LoadingOverlay : public TavloNavigation::OverlayView {};

}  // namespace Game::TavloTemplates::UI::Common::Scripts::Views
