/*
 * Each frame the component moves its own object to the mouse and handles at most one key press,
 * while ShowOnly keeps a single image active. The list from SetCursors has to be in place before
 * OnEnable for the starting image to appear there. OnEnable hides the system cursor and OnDisable
 * gives it back.
 */
#include "game/input/FakeCursor.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/ui/UiSystem.h"
#include "game/input/SystemCursor.h"

namespace Game::Scripts::Helpers {

void FakeCursor::SetCursors(std::vector<engine::GameObject*> cursors) {
    _cursors.assign(cursors.begin(), cursors.end());
}

void FakeCursor::SetCursorActive(std::int32_t index, bool active) {
    // The starting index is a public field and may be out of range; such an index is ignored, so
    // ShowOnly then just hides every image.
    if (index < 0 || index >= CursorCount())
        return;
    if (engine::GameObject* cursor = _cursors[static_cast<std::size_t>(index)].Get())
        cursor->SetActive(active);
}

void FakeCursor::ShowOnly(std::int32_t index) {
    for (std::int32_t i = 0; i < CursorCount(); ++i)
        SetCursorActive(i, false);
    SetCursorActive(index, true);
}

void FakeCursor::OnEnable() {
    SystemCursor::Of(GetWorld()).SetVisible(false);
    ShowOnly(currentCursor);
    _enabled = true;
}

void FakeCursor::OnDisable() {
    SystemCursor::Of(GetWorld()).SetVisible(true);
}

void FakeCursor::Update() {
    const engine::Input& input = GetWorld().Service<engine::Input>();
    // The mouse reports window pixels (y down); the UI places objects in screen pixels (y up).
    const glm::vec2 mouse = engine::ui::UiSystem::Of(GetWorld()).ToScreen(input.MousePosition());
    // The object keeps its own z, so following the mouse does not change its depth.
    GetTransform()->SetPosition(glm::vec3(mouse, GetTransform()->Position().z));

    const std::int32_t count = CursorCount();
    if (input.GetKeyDown(engine::Key::K)) {
        // Without images a step back from 0 would store -1. With three images, K goes from 0 to 2
        // and L from 2 to 0.
        if (count > 0) {
            currentCursor = currentCursor - 1 < 0 ? count - 1 : currentCursor - 1;
            ShowOnly(currentCursor);
        }
    } else if (input.GetKeyDown(engine::Key::L)) {
        if (count > 0) {
            currentCursor = currentCursor + 1 >= count ? 0 : currentCursor + 1;
            ShowOnly(currentCursor);
        }
    } else if (input.GetKeyDown(engine::Key::Space)) {
        if (_enabled) {
            SystemCursor::Of(GetWorld()).SetVisible(true);
            SetCursorActive(currentCursor, false);
        } else {
            SystemCursor::Of(GetWorld()).SetVisible(false);
            SetCursorActive(currentCursor, true);
        }
        _enabled = !_enabled;
    }
}

}  // namespace Game::Scripts::Helpers
