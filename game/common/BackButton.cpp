#include "game/common/BackButton.h"

#include "engine/debug/DebugPanel.h"
#include "engine/log/Log.h"
#include "engine/platform/Input.h"
#include "navigation/Nav.h"

namespace Game::TavloTemplates::UI::Common::Scripts::Controllers {

void BackButton::OnFrameStart(engine::World& world) {
    const engine::Input* input = world.FindService<engine::Input>();
    if (!input || !input->BackPressed())
        return;
    // The open debug options panel goes back within itself, or closes, on this press.
    if (const auto* panel = world.FindObjectOfType<engine::debug::DebugPanel>(); panel && panel->IsOpen())
        return;
    ++_presses;
    engine::Log::Info("nomfare: back button");
    TavloNavigation::Nav::HandleEscapeButton();
}

}  // namespace Game::TavloTemplates::UI::Common::Scripts::Controllers
