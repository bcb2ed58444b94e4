#pragma once
// Names of the advert screens; each value equals its name.

namespace Game::TavloTemplates::UI::Ad::Scripts::Models {

struct AdContentTypes {
    static constexpr const char* AdsNotReadyOverlay = "AdsNotReadyOverlay";
};

}  // namespace Game::TavloTemplates::UI::Ad::Scripts::Models
