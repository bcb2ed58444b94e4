/*
 * Finds the three layer managers in the current world, keeps them in file-level references and
 * drives the back button through them. The getters share one lookup, which searches again once a
 * reference has gone empty. The references can outlive a world, so Reset is registered with the
 * engine's class state and clears them together with the quit timer.
 */
#include "navigation/Nav.h"

#include <chrono>

#include "engine/core/ClassState.h"
#include "engine/core/World.h"
#include "navigation/CommonContentTypes.h"
#include "navigation/OverlayManager.h"
#include "navigation/PanelManager.h"
#include "navigation/PopupManager.h"

namespace TavloNavigation {

namespace {

template <typename T>
T* Cached(engine::Ref<T>& cache) {
    // A failed search leaves the cache empty, so the next call searches again; callers must expect
    // null.
    if (T* live = cache.Get())
        return live;
    engine::World* world = engine::World::CurrentOrNull();
    cache = world ? world->FindObjectOfType<T>() : nullptr;
    return cache.Get();
}

engine::Ref<PanelManager> panelCache;
engine::Ref<PopupManager> popupCache;
engine::Ref<OverlayManager> overlayCache;

}  // namespace

PanelManager* Nav::Panel() {
    return Cached(panelCache);
}
PopupManager* Nav::Popup() {
    return Cached(popupCache);
}
OverlayManager* Nav::Overlay() {
    return Cached(overlayCache);
}

void Nav::Reset() {
    panelCache.Reset();
    popupCache.Reset();
    overlayCache.Reset();
    _lastQuitRequested = engine::WallClock::TimePoint::min();
}

void Nav::HandleEscapeButton() {
    if (TavloNavigation::PopupManager* popups = Popup()) {
        PopupView* popup = popups->ActivePopupView();
        if (popup && popup->CloseButton)
            popups->Close();
    }
    TavloNavigation::PanelManager* panels = Panel();
    if (!panels || !panels->ActiveView)
        return;
    if (panels->CompareActiveContentType(CommonContentTypes::MainMenuPanel)) {
        const auto now = engine::WallClock::UtcNow();
        // The minimum value means no earlier press, and it is tested first because subtracting it
        // from now would overflow. Presses at 0 and 900 ms quit; presses at 0 and 1200 ms just
        // restart the window at 1200.
        if (_lastQuitRequested != engine::WallClock::TimePoint::min() &&
            now - _lastQuitRequested < std::chrono::milliseconds(1000)) {
            if (engine::World* world = engine::World::CurrentOrNull())
                world->RequestQuit();
        } else {
            _lastQuitRequested = now;
        }
        return;
    }
    panels->ChangePanel(CommonContentTypes::MainMenuPanel);
}

}  // namespace TavloNavigation

namespace {
// Reset with every other class's class-level state by engine::ClassState::ResetAll().
const engine::ClassState::Registration navClassState{&TavloNavigation::Nav::Reset};
}  // namespace
