/*
 * Writes the player's level into the label before the base panel opens, and on closing runs the
 * content base's close before OnClosed.
 */
#include "game/screens/InGamePanel.h"

#include <fmt/format.h>

#include "game/flow/PlayerData.h"

namespace Game::Scripts::UI {

void InGamePanel::Open(TavloNavigation::Models::PanelParamsPtr panelParams) {
    if (engine::ui::Text* text = _levelText.Get())
        text->SetText(fmt::format("LEVEL {0}", Game::Scripts::Models::PlayerData::PlayerLevel()));
    PanelView::Open(std::move(panelParams));
}

void InGamePanel::Close() {
    ContentBase::Close();
    OnClosed();
}

}  // namespace Game::Scripts::UI
