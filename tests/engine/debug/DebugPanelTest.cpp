/*
 * Exercises the debug options from both ends: a container of getters and setters on its own, then
 * the on-screen panel that lists and edits it. The fixture registers the container with the
 * world's options service, creates the panel and simulates taps, keys and typed text, followed by
 * world steps because input is handled during a step. Edits travel from a row's control through
 * the option's setter into GameOptions. Values travel back when a property change is notified or,
 * for read-only rows, when a refresh period passes.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/debug/DebugPanel.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiObjects.h"
#include "engine/ui/UiSystem.h"

using namespace engine;
using namespace engine::debug;
using namespace engine::ui;

namespace {

// A game's options: a coin count with a range, a read-only id, a level and an action.
struct GameOptions : OptionsContainer {
    int coins = 100;
    int level = 3;
    std::string playerId = "0";
    int resets = 0;
    // Tests address options by the order they are added here: index 0 is PlayerId, 1 is Coin and 4
    // is ABTestId. Inserting one in between shifts those indices.
    GameOptions() {
        AddReadOnly("GamePlay", "PlayerId",
                    [this] { return playerId == "0" ? std::string("Not Initialized yet.") : playerId; });
        auto& coin = AddInteger(
            "GamePlay", "Coin", [this] { return coins; }, [this](int v) { coins = v; });
        coin.minValue = 0;
        coin.increment = 10;
        AddInteger(
            "GamePlay", "Level", [this] { return level; }, [this](int v) { level = v; });
        AddAction(
            "AbTest", "Clear AbTest", [this] { ++resets; }, 7);
        // The empty setter is what makes this integer read-only. It is added after the action, so
        // it can come first in its group only through its sort value.
        AddInteger(
            "AbTest", "ABTestId", [] { return 4; }, {}, 4);
        AddReadOnly("Jenkins Informations", "BuildParameters", [] { return std::string("a\nb\nc"); });
    }
};

}  // namespace

TEST(DebugOptions, GroupsByCategoryInFirstSeenOrderAndSortsWithin) {
    GameOptions options;
    const auto groups = GroupOptions(options);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].category, "GamePlay");
    EXPECT_EQ(groups[1].category, "AbTest");
    EXPECT_EQ(groups[2].category, "Jenkins Informations");
    ASSERT_EQ(groups[1].options.size(), 2u);
    EXPECT_EQ(groups[1].options[0]->label, "ABTestId");  // sort 4 before sort 7
    EXPECT_EQ(groups[1].options[1]->label, "Clear AbTest");
    EXPECT_TRUE(groups[1].options[0]->ReadOnly());
    // Options with no sort value given keep the order they were added in; sorted by label, index 1
    // would be Level.
    EXPECT_EQ(groups[0].options[1]->label, "Coin");
}

TEST(DebugOptions, SetIntegerClampsAndNotifies) {
    GameOptions options;
    std::vector<std::string> changed;
    options.PropertyChanged.Add([&](const std::string& name) { changed.push_back(name); });
    const OptionDefinition& coin = options.Options()[1];
    EXPECT_TRUE(options.SetInteger(coin, -50));
    EXPECT_EQ(options.coins, 0);
    // 2^40 does not fit an int and a plain cast would keep its low 32 bits, which are 0, so the
    // clamp has to happen on the wide value before narrowing.
    EXPECT_TRUE(options.SetInteger(coin, 1LL << 40));
    EXPECT_EQ(options.coins, INT_MAX);
    EXPECT_FALSE(options.SetInteger(options.Options()[0], 5));  // text
    EXPECT_FALSE(options.SetInteger(options.Options()[4], 5));  // read-only integer
    // Clamped writes still notify, one entry each; the two refused calls add none.
    EXPECT_EQ(changed, (std::vector<std::string>{"Coin", "Coin"}));
}

class DebugPanelTest : public ::testing::Test {
protected:
    DebugPanelTest() {
        Ui().SetScreen(1080, 1920, 160);
        options = std::make_shared<GameOptions>();
        DebugOptionsService::Of(world.GetWorld()).AddContainer(options);
        panel = DebugPanel::Create();
        world.Step();
    }
    UiSystem& Ui() { return UiSystem::Of(world.GetWorld()); }

    // Taps the centre of a component. Layout runs first so the bounds match the current rows.
    // Screen bounds count y upward from the bottom while pointer positions count downward from the
    // top, hence the flip: a centre at y 1800 is submitted as 120. The 1920 must match the height
    // given to SetScreen.
    void Tap(Component* target) {
        Ui().Layout();
        const glm::vec2 c = Rt(target->GetGameObject())->ScreenBounds().Center();
        const glm::vec2 window{c.x, 1920 - c.y};
        Ui().Submit({1, PointerAction::Down, window});
        Ui().Submit({1, PointerAction::Up, window});
        world.Step();
    }
    void Key(UiKey key) {
        Ui().SubmitKey(key);
        world.Step();
    }
    // Returns what a row displays, preferring the editable field, then the value text, then the
    // label. A missing row yields a marker text, so a comparison fails with a message instead of
    // dereferencing null.
    std::string Shown(const char* label) {
        const auto* row = panel->FindRow(label);
        if (!row)
            return "<no row>";
        if (row->field)
            return row->field->GetText();
        return row->value ? row->value->GetText() : row->label->GetText();
    }

    engine::testing::TestWorld world;
    std::shared_ptr<GameOptions> options;
    DebugPanel* panel = nullptr;
};

TEST_F(DebugPanelTest, OpensWithTheKeyOrAMultiFingerTapAndCloses) {
    EXPECT_FALSE(panel->IsOpen());
    Key(DebugPanel::kToggleKey);
    EXPECT_TRUE(panel->IsOpen());
    Key(DebugPanel::kToggleKey);
    EXPECT_FALSE(panel->IsOpen());
    for (int finger = 1; finger <= UiSystem::kMultiFingerTapCount; ++finger)
        Ui().Submit({finger, PointerAction::Down, {100.0f * finger, 100}});
    // The panel opens while the fingers are still down. They are lifted before Tap is used,
    // because Tap reuses pointer 1.
    world.Step(2);
    EXPECT_TRUE(panel->IsOpen());
    for (int finger = 1; finger <= UiSystem::kMultiFingerTapCount; ++finger)
        Ui().Submit({finger, PointerAction::Up, {100.0f * finger, 100}});
    world.Step();
    Tap(panel->CloseButton());
    EXPECT_FALSE(panel->IsOpen());
    // The back key closes it, but while a number is typed it only cancels the entry.
    panel->Open();
    world.Step();
    Tap(panel->FindRow("Level")->field);
    Key(UiKey::Escape);
    EXPECT_TRUE(panel->IsOpen());
    EXPECT_FALSE(panel->FindRow("Level")->field->IsFocused());
    world.Step();
    Key(UiKey::Escape);
    EXPECT_FALSE(panel->IsOpen());
}

TEST_F(DebugPanelTest, ListsCategoriesAndCurrentValues) {
    panel->Open();
    EXPECT_EQ(panel->Categories(), (std::vector<std::string>{"GamePlay", "AbTest", "Jenkins Informations"}));
    ASSERT_EQ(panel->Rows().size(), 6u);
    EXPECT_EQ(Shown("PlayerId"), "Not Initialized yet.");
    EXPECT_EQ(Shown("Coin"), "100");
    EXPECT_EQ(Shown("ABTestId"), "4");
    EXPECT_EQ(panel->FindRow("ABTestId")->field, nullptr);  // read-only: no editing controls
    EXPECT_NE(panel->FindRow("Clear AbTest")->action, nullptr);
    // Multi-line text makes its row taller than a one-line row.
    const float tall = Rt(panel->FindRow("BuildParameters")->object)->SizeDelta().y;
    const float normal = Rt(panel->FindRow("PlayerId")->object)->SizeDelta().y;
    EXPECT_GT(tall, normal);
}

TEST_F(DebugPanelTest, PlusMinusAndActionButtons) {
    panel->Open();
    world.Step();
    const auto* coin = panel->FindRow("Coin");
    Tap(coin->plus);
    EXPECT_EQ(options->coins, 110);
    world.Step();
    EXPECT_EQ(Shown("Coin"), "110");
    // From 110, eleven taps of 10 reach 0 and the remaining four must leave it there.
    for (int i = 0; i < 15; ++i)
        Tap(coin->minus);
    EXPECT_EQ(options->coins, 0);  // clamped at the minimum
    Tap(panel->FindRow("Clear AbTest")->action);
    EXPECT_EQ(options->resets, 1);
}

TEST_F(DebugPanelTest, TypedEntrySubmitsRevertsAndRejects) {
    panel->Open();
    world.Step();
    const auto* level = panel->FindRow("Level");
    Tap(level->field);
    ASSERT_TRUE(level->field->IsFocused());
    // Removes the 3 the field starts with, so the digits that survive form 42 rather than 342.
    Ui().SubmitKey(UiKey::Backspace);
    world.Step();
    Ui().SubmitText("4x2");  // letters are not accepted in an integer field
    world.Step();
    EXPECT_EQ(level->field->GetText(), "42");
    Key(UiKey::Return);
    EXPECT_FALSE(level->field->IsFocused());
    EXPECT_EQ(options->level, 42);

    Tap(level->field);
    Ui().SubmitText("7");
    world.Step();
    Key(UiKey::Escape);  // back to what it showed before
    EXPECT_EQ(options->level, 42);
    EXPECT_EQ(level->field->GetText(), "42");

    Tap(level->field);
    // Two characters need two presses at most; the third finds the field empty and must do no
    // harm.
    for (int i = 0; i < 3; ++i)
        Key(UiKey::Backspace);
    Ui().SubmitText("-");
    world.Step();
    Key(UiKey::Return);  // a lone minus is no number: nothing changes, the value comes back
    world.Step();
    EXPECT_EQ(options->level, 42);
    EXPECT_EQ(level->field->GetText(), "42");
    EXPECT_TRUE(world.Logs().Contains("is not a whole number for Level"));
}

TEST_F(DebugPanelTest, RefreshesWhenAPropertyChangesElsewhere) {
    panel->Open();
    world.Step();
    options->coins = 555;
    world.Step();
    EXPECT_EQ(Shown("Coin"), "100");  // no notification yet
    options->playerId = "12345";
    // The notification names Coin alone, yet PlayerId is expected to be fresh too, so one
    // notification has to update the other rows as well.
    options->NotifyPropertyChanged("Coin");
    world.Step();
    EXPECT_EQ(Shown("Coin"), "555");
    EXPECT_EQ(Shown("PlayerId"), "12345");
    // A container added later shows up too.
    auto extra = std::make_shared<OptionsContainer>();
    extra->AddReadOnly("Device Options", "Model", [] { return std::string("Desk"); });
    DebugOptionsService::Of(world.GetWorld()).AddContainer(extra);
    world.Step();
    EXPECT_EQ(Shown("Model"), "Desk");
}

namespace {

TEST_F(DebugPanelTest, ReadOnlyFiguresAreReadAgainWhileOpen) {
    int drawCalls = 59;
    auto stats = std::make_shared<OptionsContainer>();
    stats->AddReadOnly("Rendering", "Draw calls", [&] { return std::to_string(drawCalls); });
    DebugOptionsService::Of(world.GetWorld()).AddContainer(stats);
    panel->Open();
    world.Step();
    EXPECT_EQ(Shown("Draw calls"), "59");
    // Changed with no notification: shown within the refresh period, not at once.
    drawCalls = 14;
    options->coins = 555;
    const int period = static_cast<int>(DebugPanel::kReadOnlyRefreshSeconds * 60.0f);  // frames of 1/60 s
    // A quarter period is too short for a refresh. With the full period that follows, 1.25 periods
    // have passed since the change, so one must have fallen in between.
    world.Step(period / 4);
    EXPECT_EQ(Shown("Draw calls"), "59");
    world.Step(period);
    EXPECT_EQ(Shown("Draw calls"), "14");
    EXPECT_EQ(Shown("Coin"), "100");  // an editable value waits for its notification
    // A closed panel reads nothing.
    panel->Close();
    world.Step();
    drawCalls = 20;
    // Three periods would hold several refreshes if a closed panel still ran them. The rows can
    // still be looked up after closing, with their last text.
    world.Step(3 * period);
    EXPECT_EQ(Shown("Draw calls"), "14");
}

}  // namespace
