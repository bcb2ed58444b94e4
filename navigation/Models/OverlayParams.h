#pragma once
// Parameters that open an overlay, and the loading overlay's own form.

#include <memory>
#include <string>
#include <utility>

#include "navigation/CommonContentTypes.h"
#include "navigation/Models/ContentParams.h"

namespace TavloNavigation::Models {

class OverlayParams : public ContentParams {
public:
    explicit OverlayParams(std::string contentType, bool ignoreCloseButton = false,
                           bool showBackgroundImage = true, bool animationEnabled = true)
        : ContentParams(std::move(contentType)),
          IgnoreCloseButton(ignoreCloseButton),
          ShowBackgroundImage(showBackgroundImage),
          AnimationEnabled(animationEnabled) {}

    // Kept for overlay classes; the library itself reads only AnimationEnabled.
    bool IgnoreCloseButton;
    bool ShowBackgroundImage;
    // Open and close with the scale animation; otherwise at once.
    bool AnimationEnabled;

    std::string ToString() const override { return "TavloNavigation.Models.OverlayParams"; }
};

class LoadingOverlayParams : public OverlayParams {
public:
    explicit LoadingOverlayParams(bool animationEnabled = true)
        : OverlayParams(CommonContentTypes::LoadingOverlay, false, true, animationEnabled) {}

    std::string ToString() const override { return "TavloNavigation.Models.LoadingOverlayParams"; }
};

using OverlayParamsPtr = std::shared_ptr<OverlayParams>;

}  // namespace TavloNavigation::Models
