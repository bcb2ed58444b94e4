/*
 * Covers overlays and the backdrop that BlackenManager places behind popups and overlays. The
 * first tests open and close overlays alone, with and without animation. The others set up a
 * backdrop with AddBackdrop and follow its parent, alpha and active state while popups and
 * overlays come and go. The last one counts event subscribers to see that a destroyed backdrop
 * manager has let go of the other managers.
 */
#include <memory>

#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "navigation/BlackenManager.h"
#include "tests/navigation/NavigationFixture.h"

namespace navtest {

using TavloNavigation::BlackenManager;
using TavloNavigation::Models::OverlayParams;

class OverlayTest : public NavigationTest {
protected:
    // Two layer containers, a backdrop with 60 % alpha and the manager that moves it.
    void AddBackdrop() {
        popupRoot = world.Create("PopupRoot")->GetTransform();
        overlayRoot = world.Create("OverlayRoot")->GetTransform();
        hud = world.Create("Hud")->GetTransform();
        engine::GameObject* backdrop = world.Create("Backdrop");
        backdrop->SetActive(false);
        image = backdrop->AddComponent<engine::ui::Image>();
        image->SetColor(engine::Color(0, 0, 0, 0.6f));
        blacken = root->AddComponent<BlackenManager>();
        blacken->_popupRoot = popupRoot;
        blacken->_overlayRoot = overlayRoot;
        blacken->_backgroundObject = backdrop->GetTransform();
        blacken->_backgroundObjectImage = image;
    }
    bool BackdropShown() const { return blacken->_backgroundObject->GetGameObject()->ActiveSelf(); }
    engine::Transform* BackdropParent() const { return blacken->_backgroundObject->Parent(); }
    bool BackdropFirstIn(engine::Transform* layer) const {
        // The parent is compared first, so GetChild is not called on a layer that may be empty.
        return BackdropParent() == layer && layer->GetChild(0) == blacken->_backgroundObject;
    }

    engine::Transform* popupRoot = nullptr;
    engine::Transform* overlayRoot = nullptr;
    engine::Transform* hud = nullptr;
    engine::ui::Image* image = nullptr;
    BlackenManager* blacken = nullptr;
};

TEST_F(OverlayTest, OneOverlayAtATimeByName) {
    AddOverlay("A");
    TestOverlay* b = AddOverlay("B");
    Begin();
    ASSERT_NE(overlays->Open("A"), nullptr);
    // Opening neither replaces nor queues: while A is active the second overlay is refused with
    // null.
    EXPECT_EQ(overlays->Open("B"), nullptr);
    EXPECT_EQ(ErrorCount("Can NOT open B overlay because A is ALREADY active!"), 1);
    EXPECT_FALSE(b->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(overlays->CompareActiveContentType("A"));
}

TEST_F(OverlayTest, WithoutAnimationAnOverlayReportsOpenAndCloseInTheSameCall) {
    TestOverlay* a = AddOverlay("A");
    Begin();
    Watch(overlays, "M");
    // With these parameters the screen does not animate, so Opened and Closed are raised before
    // Open and Close return and no frame has to run. Opening by name, as in the next test, does
    // animate.
    overlays->Open(std::make_shared<OverlayParams>("A", false, true, false));
    EXPECT_TRUE(journal.Has("M Opened A"));
    overlays->Close();
    EXPECT_TRUE(journal.Has("M Closed A"));
    EXPECT_FALSE(a->GetGameObject()->ActiveSelf());
    EXPECT_EQ(overlays->PreviousOverlayView.Get(), a);
}

TEST_F(OverlayTest, AnimatedOverlayScalesFromThePopupSizeAndReportsWhenDone) {
    TestOverlay* a = AddOverlay("A");
    Begin();
    Watch(overlays, "M");
    overlays->Open("A");
    EXPECT_NEAR(a->GetTransform()->LocalScale().x, 0.3f, 1e-5);
    EXPECT_FALSE(journal.Has("M Opened A"));
    // The opening is over within 0.35 s and the close below within 0.25 s. Until its animation
    // ends the overlay stays active, although Close has already returned.
    world.AdvanceRealtime(0.35);
    EXPECT_TRUE(journal.Has("M Opened A"));
    overlays->Close();
    EXPECT_TRUE(a->GetGameObject()->ActiveSelf());
    world.AdvanceRealtime(0.25);
    EXPECT_FALSE(a->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(journal.Has("M Closed A"));
    // The finished close has cleared the active overlay, so a further click is logged as an error.
    // The message speaks of a popup, but here it comes from the overlay manager.
    overlays->CloseButtonClicked();
    EXPECT_EQ(ErrorCount("ActivePopupView is NULL!"), 1);
}

TEST_F(OverlayTest, TheBackdropFollowsPopupsAndOverlays) {
    AddBackdrop();
    AddPopup("P");
    AddOverlay("O");
    Begin();
    popups->Register("P");
    ASSERT_TRUE(WaitUntilOpened("P"));
    EXPECT_TRUE(BackdropShown());
    EXPECT_TRUE(BackdropFirstIn(popupRoot));

    overlays->Open(std::make_shared<OverlayParams>("O", false, true, false));
    EXPECT_TRUE(BackdropFirstIn(overlayRoot));
    // P is still open, so closing the overlay hands the backdrop back to the popup layer instead
    // of hiding it.
    overlays->Close();
    EXPECT_TRUE(BackdropFirstIn(popupRoot)) << "back beneath the popup";
    EXPECT_TRUE(BackdropShown());

    popups->CloseNow();
    EXPECT_TRUE(BackdropShown()) << "kept until the opener reports that nothing waits";
    // Ten frames, 0.1 s, leave room for the opener run that follows a close and raises
    // AllPopupsClosed when the wait list is empty.
    world.Step(10);
    EXPECT_FALSE(BackdropShown());
}

TEST_F(OverlayTest, TransparentPopupsDimNothingAndTheNextPopupGetsTheAlphaBack) {
    AddBackdrop();
    AddPopup("Clear");
    AddPopup("Dim");
    Begin();
    popups->_popupsWithTransparentBackground = {"Clear"};
    popups->Register("Clear");
    ASSERT_TRUE(WaitUntilOpened("Clear"));
    // The image's own alpha is now 0, so the 0.6 set in AddBackdrop has to be kept elsewhere for
    // the next popup.
    EXPECT_FLOAT_EQ(image->GetColor().a, 0.0f);
    popups->Register("Dim", TavloNavigation::Models::NavigationType::Queue);
    popups->CloseNow();
    ASSERT_TRUE(WaitUntilOpened("Dim"));
    EXPECT_FLOAT_EQ(image->GetColor().a, 0.6f);
}

TEST_F(OverlayTest, OnlyTheFirstMatchingElementIsLiftedAndOthersGoBackFirstInTheirContainer) {
    AddBackdrop();
    AddPopup("P");
    AddOverlay("O");
    engine::Transform* coins = world.Create("Coins", hud)->GetTransform();
    engine::Transform* gems = world.Create("Gems", hud)->GetTransform();
    world.Create("Other", hud);
    // P matches both entries, but only coins, the first, is lifted. O matches gems alone, so
    // opening it sends coins back to hud and lifts gems instead.
    blacken->_nonBlockedObjects = {{coins, nullptr, {"P"}}, {gems, nullptr, {"P", "O"}}};
    Begin();
    popups->Register("P");
    ASSERT_TRUE(WaitUntilOpened("P"));
    EXPECT_EQ(coins->Parent(), blacken->_backgroundObject);
    EXPECT_EQ(gems->Parent(), hud) << "the walk ends at the first lifted element";

    overlays->Open(std::make_shared<OverlayParams>("O", false, true, false));
    EXPECT_EQ(coins->Parent(), hud) << "an overlay decides alone";
    EXPECT_EQ(hud->GetChild(0), coins);
    EXPECT_EQ(gems->Parent(), blacken->_backgroundObject);
}

TEST_F(OverlayTest, TheBackdropStopsListeningWhenItGoesWhicheverGoesFirst) {
    AddBackdrop();
    Begin();
    // Taken while the backdrop manager is already listening, so the drop by one below is its own
    // subscription.
    const std::size_t popupListeners = popups->Opening.SubscriberCount();
    const std::size_t overlayListeners = overlays->Closed.SubscriberCount();
    engine::World::Current().DestroyImmediate(blacken);
    EXPECT_EQ(popups->Opening.SubscriberCount(), popupListeners - 1);
    EXPECT_EQ(popups->AllPopupsClosed.SubscriberCount(), 0u);
    EXPECT_EQ(overlays->Closed.SubscriberCount(), overlayListeners - 1);

    // One manager torn down before the backdrop (as when the whole scene goes): it still leaves
    // the other.
    AddBackdrop();
    world.Step();
    EXPECT_EQ(popups->Opening.SubscriberCount(), popupListeners);
    engine::World::Current().DestroyImmediate(overlays);
    engine::World::Current().DestroyImmediate(blacken);
    EXPECT_EQ(popups->Opening.SubscriberCount(), popupListeners - 1);
}

}  // namespace navtest
