#pragma once
// A 1000 x 2000 pixel screen at 160 dpi with one canvas, and pointer helpers that speak window
// coordinates (top-left origin) like the platform does.

#include <gtest/gtest.h>

#include "engine/testing/TestWorld.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiObjects.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui::testsupport {

class UiTest : public ::testing::Test {
protected:
    UiTest() {
        Ui().SetScreen(1000, 2000, 160);
        canvas = CreateCanvas("Canvas");
    }

    UiSystem& Ui() { return UiSystem::Of(world.GetWorld()); }

    // An element with an Image, placed by its centre in canvas units (y up) with a size.
    GameObject* Box(const char* name, GameObject* parent, glm::vec2 centre, glm::vec2 size) {
        GameObject* go = CreateUiObject(name, parent ? parent : canvas);
        RectTransform* rt = Rt(go);
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetAnchoredPosition(centre);
        rt->SetSizeDelta(size);
        go->AddComponent<Image>();
        return go;
    }

    void Send(PointerAction action, glm::vec2 windowPos, int id = 1, PointerKind kind = PointerKind::Touch) {
        Ui().Submit({id, action, windowPos, kind});
        world.Step();
    }
    // Screen positions in tests are given y-up; the platform sends y-down.
    glm::vec2 W(glm::vec2 screen) const { return {screen.x, 2000 - screen.y}; }
    void Down(glm::vec2 p, int id = 1) { Send(PointerAction::Down, W(p), id); }
    void Move(glm::vec2 p, int id = 1) { Send(PointerAction::Move, W(p), id); }
    void Up(glm::vec2 p, int id = 1) { Send(PointerAction::Up, W(p), id); }

    engine::testing::TestWorld world;
    GameObject* canvas = nullptr;
};

}  // namespace engine::ui::testsupport
