#pragma once
// What opens the tracking pre-prompt: the overlay parameters plus the context of the request.

#include <string>
#include <utility>

#include "navigation/Models/OverlayParams.h"

namespace Game::TavloTemplates::UI::Common::Scripts::Models {

class IDFAAuthorizationOverlayParams : public TavloNavigation::Models::OverlayParams {
public:
    IDFAAuthorizationOverlayParams(bool openedAtStart, bool isInitial, std::string contentType,
                                   bool ignoreCloseButton, bool showBackgroundImage, bool animationEnabled)
        : OverlayParams(std::move(contentType), ignoreCloseButton, showBackgroundImage, animationEnabled),
          OpenedAtStart(openedAtStart),
          IsInitial(isInitial) {}

    // Whether the request came at start-up, and whether it is the first in-game request.
    bool OpenedAtStart;
    bool IsInitial;

    std::string ToString() const override {
        return "Game.TavloTemplates.UI.Common.Scripts.Models.IDFAAuthorizationOverlayParams";
    }
};

}  // namespace Game::TavloTemplates::UI::Common::Scripts::Models
