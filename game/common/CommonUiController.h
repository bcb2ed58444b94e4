#pragma once
// Connects the game-management client's notices to the shared screens: the update popup when the
// build is too old, and the tracking pre-prompt when the client asks for it (at once, or as soon
// as the overlay on show has closed).

#include <string>

#include "engine/core/Object.h"
#include "engine/event/Event.h"
#include "navigation/OverlayManager.h"

namespace Game::TavloTemplates::UI::Common::Scripts::Controllers {

class CommonUiController {
public:
    CommonUiController() = delete;

    // Subscribes to the client's events; runs once, before the client raises them.
    static void Initialize();
    static void OnUpdateRequired();
    static void OnIDFACustomUiAuthorizationInitiated(bool openedAtStart, bool isInitial);

    // Drops the subscriptions and the stored request, for tests.
    static void Reset();

    // The latest pre-prompt request.
    static inline bool _openedAtStart = false;
    static inline bool _isInitial = false;

private:
    static void OpenPrePrompt();
    static void OnOverlayClosed(const std::string& contentType);

    static inline engine::EventToken _updateRequiredToken;
    static inline engine::EventToken _customUiToken;
    static inline engine::EventToken _pendingToken;
    // The overlay manager the waiting subscription is on.
    static inline engine::Ref<TavloNavigation::OverlayManager> _pendingManager;
};

}  // namespace Game::TavloTemplates::UI::Common::Scripts::Controllers
