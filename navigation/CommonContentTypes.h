#pragma once
// Names of the screens every game made with this library has; each value equals its name.

namespace TavloNavigation {

struct CommonContentTypes {
    static constexpr const char* MainMenuPanel = "MainMenuPanel";
    static constexpr const char* UpdateRequiredPopup = "UpdateRequiredPopup";
    static constexpr const char* LoadingOverlay = "LoadingOverlay";
    static constexpr const char* NoInternetOverlay = "NoInternetOverlay";
    static constexpr const char* IDFAAuthorizationOverlay = "IDFAAuthorizationOverlay";
};

}  // namespace TavloNavigation
