/*
 * Follows a popup whose content takes time to prepare, from registration to being shown or given
 * up. The manager makes the popup active at once, but its game object stays hidden while the
 * content routine runs, usually under a loading overlay. Either the content finishes and Open
 * shows the popup, or a time limit, an unmet condition or a direct close ends the attempt. The
 * tests set contentSeconds before Register and then move the clock by steps.
 */
#include <memory>
#include <utility>

#include "navigation/AsyncPopupView.h"
#include "tests/navigation/NavigationFixture.h"

namespace navtest {

using TavloNavigation::Models::AsyncPopupParams;
using TavloNavigation::Models::NavigationType;
using TavloNavigation::Models::PopupParams;

// Content that takes a given number of seconds of game time to prepare.
class SlowContentPopup : public TavloNavigation::AsyncPopupView {
public:
    float contentSeconds = 1;
    bool conditionsMet = true;
    bool sawAsyncParams = false;
    bool CheckRequiredConditions(const TavloNavigation::Models::AsyncPopupParamsPtr& params) override {
        // The pointer is null when the popup was registered with plain parameters, which is how a
        // test tells the two kinds apart.
        sawAsyncParams = params != nullptr;
        return conditionsMet;
    }
    // Read when the routine runs, so a test has to set the duration before registering the popup.
    engine::Routine InitializeContent() override { co_yield engine::WaitForSeconds{contentSeconds}; }
    // A concrete popup prepares its view in its own Open before it becomes visible.
    void Open(TavloNavigation::Models::PopupParamsPtr popupParams) override {
        ++ownOpens;
        AsyncPopupView::Open(std::move(popupParams));
    }
    int ownOpens = 0;
};

class AsyncPopupTest : public NavigationTest {
protected:
    void SetUp() override {
        popup = AddScreen<SlowContentPopup>(popups, "Async");
        loading = AddOverlay("LoadingOverlay");
        AddPopup("Next");
        Begin();
    }
    bool Visible() const { return popup->GetGameObject()->ActiveSelf(); }
    bool LoadingShown() const { return loading->GetGameObject()->ActiveSelf(); }

    SlowContentPopup* popup = nullptr;
    TestOverlay* loading = nullptr;
};

TEST_F(AsyncPopupTest, ContentFirstUnderTheLoadingOverlayThenTheOpening) {
    popup->contentSeconds = 1;
    popups->Register(std::make_shared<AsyncPopupParams>("Async", 5));
    world.Step(2);
    EXPECT_EQ(popups->ActivePopupView(), popup) << "active in the manager";
    EXPECT_FALSE(Visible()) << "but hidden while the content initialises";
    EXPECT_TRUE(LoadingShown());
    EXPECT_TRUE(popup->sawAsyncParams);
    // Just past the one second of content and well inside the limit of 5.
    world.AdvanceRealtime(1.1);
    EXPECT_FALSE(LoadingShown());
    EXPECT_TRUE(Visible());
    EXPECT_TRUE(WaitUntilOpened("Async"));
    EXPECT_TRUE(popup->PopupOpened());
    EXPECT_EQ(popup->ownOpens, 1) << "the popup's own Open shows it";
}

TEST_F(AsyncPopupTest, TheTimeLimitClosesAPopupThatWasNeverShownAndTheNextOneFollows) {
    // Content of 5 seconds against a limit of 3, so the limit must win.
    popup->contentSeconds = 5;
    popups->Register(std::make_shared<AsyncPopupParams>("Async", 3));
    popups->Register("Next", NavigationType::Queue);
    bool everVisible = false;
    double loadingClosedAt = -1;
    for (int i = 0; i < 400; ++i) {  // four seconds
        world.Step(1);
        everVisible = everVisible || Visible();
        // The first steps are skipped because the overlay may not be up yet, and the negative
        // start value makes sure the first closing is the one recorded.
        if (loadingClosedAt < 0 && i > 2 && !LoadingShown())
            loadingClosedAt = engine::Time::RealtimeSinceStartup();
    }
    EXPECT_FALSE(everVisible);
    EXPECT_NEAR(loadingClosedAt, 3.0, 0.2);
    EXPECT_TRUE(world.Logs().Contains("Waiting timer has finished. Closing popup!"));
    EXPECT_TRUE(popups->CompareActiveContentType("Next"));
    // Four seconds have passed, so this reaches about seven, beyond the five the content would
    // have needed.
    world.AdvanceRealtime(3);
    EXPECT_FALSE(Visible()) << "a stopped content initialisation never opens the popup";
}

TEST_F(AsyncPopupTest, WithoutTheLoadingOverlayItOpensAsSoonAsTheContentIsReady) {
    popup->contentSeconds = 0.5f;
    popups->Register(std::make_shared<AsyncPopupParams>("Async", -1, false));
    world.Step(2);
    EXPECT_FALSE(LoadingShown());
    // With the two steps before it this comes to about 0.47 seconds, short of the 0.5 needed; the
    // next 0.1 goes past it.
    world.AdvanceRealtime(0.45);
    EXPECT_FALSE(Visible());
    world.AdvanceRealtime(0.1);
    EXPECT_TRUE(Visible());
}

TEST_F(AsyncPopupTest, PlainParametersAreWrappedWithTheOverlayAndWithoutTheirCallbacks) {
    popup->contentSeconds = 0.2f;
    int closed = 0;
    auto plain = std::make_shared<PopupParams>("Async");
    plain->SetCloseCallback([&](bool) { ++closed; });
    popups->Register(plain);
    world.Step(2);
    EXPECT_TRUE(LoadingShown());
    EXPECT_FALSE(popup->sawAsyncParams);
    ASSERT_TRUE(WaitUntilOpened("Async"));
    popups->CloseNow();
    // The close callback set on the plain parameters is not carried over, so closing the popup
    // does not reach it.
    EXPECT_EQ(closed, 0);
}

TEST_F(AsyncPopupTest, UnmetConditionsCloseThePopupAtOnce) {
    popup->conditionsMet = false;
    popups->Register(std::make_shared<AsyncPopupParams>("Async"));
    popups->Register("Next", NavigationType::Queue);
    // The refused popup must also free its place, or the queued one would never open.
    EXPECT_TRUE(WaitUntilOpened("Next"));
    EXPECT_FALSE(LoadingShown());
}

TEST_F(AsyncPopupTest, ClosingAtOnceWhileTheContentLoadsEndsTheLoadingForGood) {
    popup->contentSeconds = 1;
    // Content of 1 second and a limit of 2, both still pending when the popup is closed.
    popups->Register(std::make_shared<AsyncPopupParams>("Async", 2));
    world.Step(2);
    ASSERT_TRUE(LoadingShown());
    popups->CloseNow();
    EXPECT_FALSE(popups->ActiveView);
    EXPECT_FALSE(LoadingShown());
    popups->Register("Next");
    ASSERT_TRUE(WaitUntilOpened("Next"));
    bool everVisible = false;
    // At a hundred steps a second this is three seconds, so a leftover content routine or timer
    // would have fired by then.
    for (int i = 0; i < 300; ++i) {  // past both the content time and the time limit
        world.Step(1);
        everVisible = everVisible || Visible();
    }
    EXPECT_FALSE(everVisible);
    EXPECT_TRUE(popups->CompareActiveContentType("Next")) << "the popup on show is left alone";
    // The closed popup's timer must have stopped too; if it still ran out, it could close the
    // popup now on show.
    EXPECT_FALSE(world.Logs().Contains("Waiting timer has finished. Closing popup!"));
}

}  // namespace navtest
