/*
 * Checks what the escape button does: close a popup and return to the main menu in one press, quit
 * after two quick presses on that menu, or nothing when no panel is open. The tests call
 * Nav::HandleEscapeButton directly and then read the panel manager and the world's quit flag.
 */
#include <string>

#include "navigation/CommonContentTypes.h"
#include "tests/navigation/NavigationFixture.h"

namespace navtest {

using TavloNavigation::CommonContentTypes;
using TavloNavigation::Nav;

struct QuitCase {
    double gapSeconds;
    bool quits;
};

class BackButtonQuitTest : public NavigationTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(BackButtonQuitTest, TwoPressesOnTheMainMenuQuitOnlyWithinASecond) {
    world.SetFrameSeconds(0.001);
    AddPanel(CommonContentTypes::MainMenuPanel);
    Begin();
    panels->Open(CommonContentTypes::MainMenuPanel);
    Nav::HandleEscapeButton();
    EXPECT_FALSE(world.GetWorld().QuitRequested()) << "the first press only records the time";
    // A single frame of the given length separates the presses, so the gap is exact. At 0.999 the
    // second press quits; at 1.0 it does not, so the limit itself lies outside the window.
    world.Step(1, GetParam().gapSeconds);
    Nav::HandleEscapeButton();
    EXPECT_EQ(world.GetWorld().QuitRequested(), GetParam().quits);
    EXPECT_TRUE(panels->CompareActiveContentType(CommonContentTypes::MainMenuPanel));
}

INSTANTIATE_TEST_SUITE_P(Gaps, BackButtonQuitTest,
                         ::testing::Values(QuitCase{0.999, true}, QuitCase{1.0, false}));

class BackButtonTest : public NavigationTest {};

TEST_F(BackButtonTest, ClosesAClosablePopupAndGoesBackToTheMainMenuInOnePress) {
    AddPanel(CommonContentTypes::MainMenuPanel);
    AddPanel("Game");
    TestPopup* settings = AddPopup("Settings", true);
    Begin();
    panels->Open("Game");
    popups->Register("Settings");
    ASSERT_TRUE(WaitUntilOpened("Settings"));
    Nav::HandleEscapeButton();
    // Covers the popup's close and the change of panel, which need not finish inside the press.
    world.AdvanceRealtime(0.3);
    EXPECT_FALSE(settings->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(panels->CompareActiveContentType(CommonContentTypes::MainMenuPanel));
    EXPECT_FALSE(world.GetWorld().QuitRequested());
}

TEST_F(BackButtonTest, DoesNothingWithoutAPanel) {
    AddPanel(CommonContentTypes::MainMenuPanel);
    Begin();
    Nav::HandleEscapeButton();
    world.Step(5);
    EXPECT_FALSE(panels->ActiveView);
}

}  // namespace navtest
