#pragma once
// Parameters of a popup that prepares its content before it is shown: a time limit, and whether a
// loading overlay covers the screen meanwhile.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "navigation/CommonContentTypes.h"
#include "navigation/Models/PopupParams.h"

namespace engine {
class GameObject;
}

namespace TavloNavigation::Models {

class AsyncPopupParams : public PopupParams {
public:
    using OpeningAnimation = std::function<void(engine::GameObject*, std::function<void()>)>;

    // `customOpeningAnimation` is accepted for callers that pass it; the popup's own animation plays.
    explicit AsyncPopupParams(std::string contentType, std::int32_t waitTimeInSeconds = -1,
                              bool showLoadingOverlay = true, const char* loadingOverlayContentType = nullptr,
                              NavigationType navigationType = NavigationType::Queue,
                              OpeningAnimation customOpeningAnimation = {}, bool forceShow = false)
        : PopupParams(std::move(contentType), navigationType, forceShow),
          WaitTimeInSeconds(waitTimeInSeconds),
          ShowLoadingOverlay(showLoadingOverlay) {
        (void)customOpeningAnimation;
        if (loadingOverlayContentType && *loadingOverlayContentType) {
            LoadingOverlayContentType = loadingOverlayContentType;
        }
    }

    // Wraps plain popup parameters: their type, wait place and force-show flag, not their callbacks.
    explicit AsyncPopupParams(const PopupParams& popupParams, std::int32_t waitTimeInSeconds = -1)
        : PopupParams(popupParams.ContentType(), popupParams.GetNavigationType(), popupParams.ForceShow),
          WaitTimeInSeconds(waitTimeInSeconds),
          ShowLoadingOverlay(true) {}

    // Seconds the content may take to initialise; -1 = no limit.
    std::int32_t WaitTimeInSeconds;
    bool ShowLoadingOverlay;
    std::string LoadingOverlayContentType = CommonContentTypes::LoadingOverlay;

    std::string ToString() const override { return "TavloNavigation.Models.AsyncPopupParams"; }
};

using AsyncPopupParamsPtr = std::shared_ptr<AsyncPopupParams>;

}  // namespace TavloNavigation::Models
