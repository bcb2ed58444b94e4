/*
 * Runs a FakeCursor with three child images in a test world and checks which image is active,
 * where the cursor sits and whether the system cursor is visible. The fixture wires the cursor
 * while its object is inactive and selects image 1, so a test decides when enabling happens. Keys
 * and mouse moves go through the world's engine::Input service and take a world step to reach the
 * cursor.
 */
#include "engine/platform/Input.h"
#include "game/input/FakeCursor.h"
#include "tests/game/input/InputFixture.h"

using namespace nomfare_input_tests;
using Game::Scripts::Helpers::FakeCursor;
using Game::Scripts::Helpers::SystemCursor;

namespace {

class FakeCursorTest : public InputTest {
protected:
    FakeCursorTest() {
        SystemCursor::Of(world.GetWorld()).SetHandler([this](bool visible) { applied.push_back(visible); });
        engine::GameObject* go = engine::ui::CreateUiObject("FakeCursor", canvas);
        go->SetActive(false);
        for (const char* name : {"Arrow", "Hand", "Dot"})
            cursors.push_back(engine::ui::CreateUiObject(name, go));
        cursor = go->AddComponent<FakeCursor>();
        cursor->SetCursors(cursors);
        cursor->currentCursor = 1;
    }
    // The world outlives this fixture's members and disables the cursor as it goes, so the
    // recording handler must not reach them then.
    ~FakeCursorTest() override { SystemCursor::Of(world.GetWorld()).SetHandler({}); }
    std::vector<bool> Shown() const {
        std::vector<bool> shown;
        for (auto* c : cursors)
            shown.push_back(c->ActiveSelf());
        return shown;
    }
    // Steps once with the key down and once with it up. Without the second step, two presses of
    // the same key in a row would have no frame between them in which the key was up.
    void Press(engine::Key key) {
        Input().KeyDown(key);
        world.Step();
        Input().KeyUp(key);
        world.Step();
    }
    engine::Input& Input() { return world.GetWorld().Service<engine::Input>(); }

    std::vector<engine::GameObject*> cursors;
    FakeCursor* cursor = nullptr;
    std::vector<bool> applied;
};

TEST_F(FakeCursorTest, EnablingHidesTheSystemCursorAndShowsTheChosenImage) {
    cursor->GetGameObject()->SetActive(true);
    EXPECT_FALSE(SystemCursor::Of(world.GetWorld()).Visible());
    EXPECT_EQ(applied, std::vector<bool>{false});
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(cursor->Enabled());
    cursor->GetGameObject()->SetActive(false);
    EXPECT_TRUE(SystemCursor::Of(world.GetWorld()).Visible());
}

TEST_F(FakeCursorTest, FollowsTheMouseInScreenPixels) {
    cursor->GetGameObject()->SetActive(true);
    Input().MouseMove({120, 300});  // window pixels, y down
    world.Step(2);
    const glm::vec3 p = cursor->GetTransform()->Position();
    EXPECT_NEAR(p.x, 120, 1e-3f);
    // Window y runs down and world y runs up, so 300 from the top becomes 2000 - 300 = 1700.
    EXPECT_NEAR(p.y, kHeight - 300, 1e-3f);
}

TEST_F(FakeCursorTest, KAndLPickImagesWithWrapAndSpaceSwapsWithTheSystemCursor) {
    cursor->GetGameObject()->SetActive(true);
    const struct {
        engine::Key key;
        int current;
        std::vector<bool> shown;
        bool systemVisible;
    } steps[] = {
        {engine::Key::K, 0, {true, false, false}, false},
        {engine::Key::K, 2, {false, false, true}, false},  // below 0 wraps to the last
        {engine::Key::L, 0, {true, false, false}, false},  // past the last wraps to 0
        {engine::Key::L, 1, {false, true, false}, false},
        {engine::Key::Space, 1, {false, false, false}, true},
        {engine::Key::Space, 1, {false, true, false}, false},
    };
    // The rows are one sequence starting from image 1, so their order matters. Space leaves the
    // index at 1, which is why the second Space brings back the same image.
    for (const auto& step : steps) {
        Press(step.key);
        EXPECT_EQ(cursor->currentCursor, step.current);
        EXPECT_EQ(Shown(), step.shown);
        EXPECT_EQ(SystemCursor::Of(world.GetWorld()).Visible(), step.systemVisible);
    }
    EXPECT_TRUE(cursor->Enabled());
}

TEST_F(FakeCursorTest, OnlyTheFirstKeyOfAFrameCounts) {
    cursor->GetGameObject()->SetActive(true);
    // Both keys go down before the single step. From image 1, K alone gives 0, L alone gives 2 and
    // both together would end at 1 again, so a result of 0 tells the cases apart.
    Input().KeyDown(engine::Key::L);
    Input().KeyDown(engine::Key::K);
    world.Step();
    EXPECT_EQ(cursor->currentCursor, 0);  // K is tested first
}

TEST_F(FakeCursorTest, NoImagesIsHarmless) {
    // With an empty list there is no count to wrap by, and the index keeps the 1 set by the
    // fixture.
    cursor->SetCursors({});
    cursor->GetGameObject()->SetActive(true);
    Press(engine::Key::K);
    Press(engine::Key::L);
    EXPECT_EQ(cursor->currentCursor, 1);
}

}  // namespace
