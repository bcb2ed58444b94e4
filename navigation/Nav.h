#pragma once
// The entry point of screen navigation: the three layer managers, found in the loaded scenes on
// first use and found again after their objects are destroyed, and the device's back button.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/WallClock.h"

namespace TavloNavigation {

class PanelManager;
class PopupManager;
class OverlayManager;

// Holds the three managers in the scene; the library reaches them through Nav instead.
class OrvNavigation : public engine::Component {
public:
    engine::Ref<TavloNavigation::PanelManager> PanelManager;
    engine::Ref<TavloNavigation::PopupManager> PopupManager;
    engine::Ref<TavloNavigation::OverlayManager> OverlayManager;
};

class Nav : public OrvNavigation {
public:
    static TavloNavigation::PanelManager* Panel();
    static TavloNavigation::PopupManager* Popup();
    static TavloNavigation::OverlayManager* Overlay();

    // To be called by the host when the device's back button is pressed: closes a closable popup,
    // then returns to the main menu, where two presses within a second quit.
    static void HandleEscapeButton();

    // Forgets the cached managers and the last quit request (between tests and scene rebuilds).
    static void Reset();

    static inline engine::WallClock::TimePoint _lastQuitRequested = engine::WallClock::TimePoint::min();
};

}  // namespace TavloNavigation
