#include <memory>
#include <string>
#include <vector>

#include "CommonScreensFixture.h"
#include "engine/core/GameObject.h"
#include "engine/debug/DebugPanel.h"
#include "engine/platform/Input.h"
#include "engine/ui/Button.h"
#include "game/common/BackButton.h"
#include "game/common/MainMenuPanel.h"
#include "game/common/SettingsPopup.h"
#include "game/flow/PlayerData.h"
#include "game/stats/PlayerStats.h"
#include "navigation/CommonContentTypes.h"
#include "navigation/PanelView.h"

namespace common_test {
namespace {

using TavloNavigation::CommonContentTypes;

// A plain panel of the game, which reports its closing at once.
class PlayPanel : public TavloNavigation::PanelView {
public:
    void Close() override {
        ContentBase::Close();
        OnClosed();
    }
};

// The game's panel and the main menu under the navigation, the back button routed to it.
class BackButtonTest : public CommonScreensTest {
protected:
    void SetUp() override {
        CommonScreensTest::SetUp();
        // The settings popup shows the player's stored settings.
        Game::Scripts::Models::PlayerData::ResetStats();
        Plugins::OrvStats::PlayerStats::Initialize(Game::Scripts::Models::PlayerData::Stats());
        engine::GameObject* play = engine::ui::CreateUiObject("InGamePanel", canvas);
        play->SetActive(false);
        panels->AddDefinition("InGamePanel", play->AddComponent<PlayPanel>());
        menu = Views::CommonScreens::InstallMainMenu(canvas, panels);
        ASSERT_NE(menu, nullptr);
        Controllers::BackButton::Install(world->GetWorld());
        panels->Open(std::make_shared<TavloNavigation::Models::PanelParams>("InGamePanel"));
        Settle();
        ASSERT_TRUE(panels->CompareActiveContentType("InGamePanel"));
    }

    // One press and release of the back key, as the platform reports it (the UI hears of it too, as
    // from the window's bridge), and the frames that follow.
    void PressBack(double settleSeconds = 0.5) {
        auto& input = world->GetWorld().Service<engine::Input>();
        input.KeyDown(engine::kBackKey);
        input.KeyUp(engine::kBackKey);
        engine::ui::UiSystem::Of(world->GetWorld()).SubmitKey(engine::ui::UiKey::Escape);
        Settle(settleSeconds);
    }

    void TearDown() override {
        Plugins::OrvStats::PlayerStats::Reset();
        CommonScreensTest::TearDown();
    }

    int Presses() { return world->GetWorld().Service<Controllers::BackButton>().Presses(); }

    Views::MainMenuPanel* menu = nullptr;
};

TEST_F(BackButtonTest, BackInPlayOpensTheMainMenuAndPlayReturnsToTheLevel) {
    PressBack();
    EXPECT_TRUE(panels->CompareActiveContentType(CommonContentTypes::MainMenuPanel));
    EXPECT_EQ(Presses(), 1);
    EXPECT_FALSE(world->GetWorld().QuitRequested());

    menu->_playButton->Press();
    Settle();
    EXPECT_TRUE(panels->CompareActiveContentType("InGamePanel"));

    // The menu's settings button opens the settings popup over it.
    PressBack();
    menu->_settingsButton->Press();
    Settle();
    ASSERT_NE(popups->ActivePopupView(), nullptr);
    EXPECT_EQ(popups->ActivePopupView()->ContentType, Views::CommonScreens::SettingsPopupType);
}

TEST_F(BackButtonTest, BackClosesTheOpenPopupAndGoesToTheMainMenuInOnePress) {
    popups->Open(Views::CommonScreens::SettingsPopupType);
    Settle();
    ASSERT_NE(popups->ActivePopupView(), nullptr);
    PressBack();
    EXPECT_EQ(popups->ActivePopupView(), nullptr);
    EXPECT_TRUE(panels->CompareActiveContentType(CommonContentTypes::MainMenuPanel));
    EXPECT_EQ(Presses(), 1);
}

TEST_F(BackButtonTest, TwoPressesInTheMainMenuQuitOnlyWithinOneSecond) {
    PressBack();
    ASSERT_TRUE(panels->CompareActiveContentType(CommonContentTypes::MainMenuPanel));
    PressBack(1.2);  // records the time: the first press in the menu
    PressBack(0.5);  // 1.2 s later: too late, records again
    EXPECT_FALSE(world->GetWorld().QuitRequested());
    PressBack(0.1);  // 0.5 s later
    EXPECT_TRUE(world->GetWorld().QuitRequested());
}

TEST_F(BackButtonTest, TheOpenDebugPanelTakesTheBackKeyForItself) {
    engine::debug::DebugPanel* debug = engine::debug::DebugPanel::Create();
    world->Step();
    debug->Open();
    ASSERT_TRUE(debug->IsOpen());
    PressBack();
    EXPECT_FALSE(debug->IsOpen());
    EXPECT_TRUE(panels->CompareActiveContentType("InGamePanel"));
    EXPECT_EQ(Presses(), 0);

    // Closed, it leaves the key to the navigation again.
    PressBack();
    EXPECT_TRUE(panels->CompareActiveContentType(CommonContentTypes::MainMenuPanel));
    EXPECT_EQ(Presses(), 1);
}

TEST_F(BackButtonTest, PlayIsClickedWithTheMouse) {
    PressBack();
    ASSERT_TRUE(panels->CompareActiveContentType(CommonContentTypes::MainMenuPanel));
    auto& ui = engine::ui::UiSystem::Of(world->GetWorld());
    const glm::vec2 play{540, 960 - 80};
    ui.Submit({engine::Input::kMousePointerId, engine::ui::PointerAction::Move, play,
               engine::ui::PointerKind::Mouse});
    world->Step();
    ui.Submit({engine::Input::kMousePointerId, engine::ui::PointerAction::Down, play,
               engine::ui::PointerKind::Mouse});
    world->Step();
    ui.Submit({engine::Input::kMousePointerId, engine::ui::PointerAction::Up, play,
               engine::ui::PointerKind::Mouse});
    Settle();
    EXPECT_TRUE(panels->CompareActiveContentType("InGamePanel"));
}

}  // namespace
}  // namespace common_test
