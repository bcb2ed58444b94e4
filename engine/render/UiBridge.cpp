/*
 * Translates platform input into UI calls at the start of a frame and passes the UI's draw list to
 * the scene at render time. Within a frame the screen size and insets go in first, then pointer
 * events, a possible hover move, keys and finally text. The one thing remembered between frames is
 * the last mouse position.
 */
#include "engine/render/UiBridge.h"

#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderScene.h"
#include "engine/ui/UiSystem.h"

namespace engine {
namespace {

ui::PointerAction ActionOf(PointerEventType type) {
    switch (type) {
        case PointerEventType::Down:
            return ui::PointerAction::Down;
        case PointerEventType::Move:
            return ui::PointerAction::Move;
        case PointerEventType::Up:
            return ui::PointerAction::Up;
        case PointerEventType::Cancel:
            return ui::PointerAction::Cancel;
    }
    // Reached when the value matches none of the cases; it then counts as a cancelled pointer.
    return ui::PointerAction::Cancel;
}

}  // namespace

UiBridge& UiBridge::Install(World& world) {
    ui::UiSystem::Of(world);
    return world.Service<UiBridge>();
}

void UiBridge::OnFrameStart(World& world) {
    ui::UiSystem& uiSystem = ui::UiSystem::Of(world);
    const Screen& screen = world.Service<Screen>();
    uiSystem.SetScreen(screen.Width(), screen.Height(), screen.Dpi());
    const ScreenInsets& insets = screen.SafeAreaInsets();
    uiSystem.SetSafeAreaInsets(static_cast<float>(insets.left), static_cast<float>(insets.top),
                               static_cast<float>(insets.right), static_cast<float>(insets.bottom));

    const Input& input = world.Service<Input>();
    for (const PointerEvent& e : input.PointerEvents()) {
        const auto kind =
            e.pointerId == Input::kMousePointerId ? ui::PointerKind::Mouse : ui::PointerKind::Touch;
        uiSystem.Submit({e.pointerId, ActionOf(e.type), e.position, kind});
    }
    // A mouse that moves with no button down hovers.
    const glm::vec2 mouse = input.MousePosition();
    // The frame of a release is left out as well as frames with the button held, so no extra Move
    // follows that frame's pointer events.
    if (mouse != _lastMouse && !input.GetMouseButton() && !input.GetMouseButtonUp())
        uiSystem.Submit({Input::kMousePointerId, ui::PointerAction::Move, mouse, ui::PointerKind::Mouse});
    // Updated even when no hover was sent. After a drag from (10, 10) to (50, 50), a mouse resting
    // at (50, 50) therefore causes no Move on the next frame.
    _lastMouse = mouse;

    // Keys pressed in the same frame are submitted in this table's order, not in the order they
    // were pressed.
    const std::pair<Key, ui::UiKey> keys[] = {{Key::Backspace, ui::UiKey::Backspace},
                                              {Key::Return, ui::UiKey::Return},
                                              {Key::Escape, ui::UiKey::Escape},
                                              {Key::Tab, ui::UiKey::Tab},
                                              {kDebugPanelKey, ui::UiKey::F1}};
    for (const auto& [key, uiKey] : keys)
        if (input.GetKeyDown(key))
            uiSystem.SubmitKey(uiKey);
    if (!input.InputText().empty())
        uiSystem.SubmitText(input.InputText());
}

void UiBridge::OnRender(World& world) {
    // The UI fills this list in its own render hook, which runs after this one and before the
    // renderer's; only when something will draw it.
    RenderScene& scene = RenderScene::Of(world);
    if (!scene.UiDrawn())
        return;
    ui::UiSystem& uiSystem = ui::UiSystem::Of(world);
    uiSystem.RequestDrawList();
    // Passes the list's address, not its contents, so what the UI writes to it later in the frame
    // is what the scene sees.
    scene.SubmitUi(&uiSystem.DrawList());
}

}  // namespace engine
