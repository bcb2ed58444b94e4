#pragma once
// The game's screens laid out in code and registered as prefabs: "UI/LoadingPanel",
// "UI/InGamePanel" and "UI/GameOverPanel". Each builds a full-screen panel tree to be placed
// under the scene's UI canvas (laid out for a 1080 x 1920 portrait reference).

#include "engine/core/GameObject.h"

namespace Game::Scripts::UI {

struct ScreenPrefabs {
    static constexpr const char* LoadingPanelPath = "UI/LoadingPanel";
    static constexpr const char* InGamePanelPath = "UI/InGamePanel";
    static constexpr const char* GameOverPanelPath = "UI/GameOverPanel";

    // Registers the three prefabs (again replaces them).
    static void Register();

    static void BuildLoadingPanel(engine::GameObject& root);
    static void BuildInGamePanel(engine::GameObject& root);
    // The level-end panel in the plain or advert layout, with the leaderboard or the emoji.
    static void BuildGameOverPanel(engine::GameObject& root, bool adsAvailable, bool leaderboardActive);
    // The look of the full-screen cover over level swaps, on a stretched UI object: its image
    // (the colour the fade reaches, opaque) and the art that fades with it.
    static void BuildCover(engine::GameObject& root);
};

}  // namespace Game::Scripts::UI
