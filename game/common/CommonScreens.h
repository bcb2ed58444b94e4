#pragma once
// The shared screens laid out in code: each is a prefab under "UI/Common/<content type>" whose root
// carries the screen's view with every scene reference wired. InstallCommonScreens makes one of
// each (hidden) under a UI parent and adds it to the matching navigation manager.

#include <string>

#include "engine/base/Color.h"

namespace engine {
class GameObject;
}
namespace TavloNavigation {
class OverlayManager;
class PanelManager;
class PopupManager;
}  // namespace TavloNavigation

namespace Game::TavloTemplates::UI::Common::Scripts::Views {

class MainMenuPanel;

struct CommonScreens {
    static constexpr const char* PathPrefix = "UI/Common/";
    static constexpr const char* SettingsPopupType = "SettingsPopup";
    static constexpr const char* ConsentOverlayType = "ConsentOverlay";
    static constexpr const char* NoAdsPopupType = "NoAdsPopup";

    // Registers the prefabs (again after Resources::Clear); later calls do nothing while they exist.
    static void RegisterPrefabs();
    // One hidden instance of every shared screen under `parent`, added to the two managers.
    static void InstallCommonScreens(engine::GameObject* parent, TavloNavigation::PopupManager* popups,
                                     TavloNavigation::OverlayManager* overlays);
    // The same with the popups and overlays in their own layers, where a backdrop manager moves one
    // shared dimming backdrop beneath the active view: the screens' own backdrops then only block
    // touches and draw nothing, so the dimming is not doubled.
    static void InstallCommonScreens(engine::GameObject* popupLayer, engine::GameObject* overlayLayer,
                                     TavloNavigation::PopupManager* popups,
                                     TavloNavigation::OverlayManager* overlays, bool sharedBackdrop);
    // The main menu panel (hidden) under the panels' `canvas`, defined in `panels` as
    // "MainMenuPanel": where the back button leads.
    static MainMenuPanel* InstallMainMenu(engine::GameObject* canvas, TavloNavigation::PanelManager* panels);
    // The dimming colour of the screens' backdrops (alpha is the strength).
    static engine::Color BackdropColor();
    static std::string PathOf(const std::string& contentType) { return PathPrefix + contentType; }
};

}  // namespace Game::TavloTemplates::UI::Common::Scripts::Views
