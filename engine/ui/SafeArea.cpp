#include "engine/ui/SafeArea.h"

#include "engine/core/World.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {

void SafeArea::OnEnable() {
    UiSystem::Of(GetWorld()).RegisterSafeArea(this);
}

void SafeArea::OnDisable() {
    // The world may be shutting down: never create the UI just to leave it.
    if (auto* ui = GetWorld().FindService<UiSystem>())
        ui->UnregisterSafeArea(this);
}

}  // namespace engine::ui
