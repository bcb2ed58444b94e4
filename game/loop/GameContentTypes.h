#pragma once
// The names under which screen navigation knows the game's own screens; each value equals its name.

namespace Game::Scripts::Controllers {

struct GameContentTypes {
    static constexpr const char* GameOverPanel = "GameOverPanel";
    static constexpr const char* InGamePanel = "InGamePanel";
    static constexpr const char* LoadingPanel = "LoadingPanel";
    static constexpr const char* NoAdsPopup = "NoAdsPopup";
};

}  // namespace Game::Scripts::Controllers
