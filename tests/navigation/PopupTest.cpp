/*
 * Follows popups from Register through the wait list to the screen and back. An opener run at the
 * end of the frame shows the next entry unless something holds it: an active popup, the active
 * panel's black list, the master switch, or a panel still animating in. Closing a popup schedules
 * another run, which raises AllPopupsClosed when nothing is waiting. The tests set up a hold, lift
 * it, and compare the order in which popups open.
 */
#include <memory>

#include "navigation/IPanelAnimationsHandler.h"
#include "tests/navigation/NavigationFixture.h"

namespace navtest {

using TavloNavigation::Models::NavigationType;
using TavloNavigation::Models::PopupParams;

class PopupTest : public NavigationTest {
protected:
    // Records the order in which popups start opening.
    void WatchOpenings() {
        popups->Opening.Add([this](std::string t) { openings.push_back(t); });
    }
    // Lets every waiting popup appear in turn, closing each once it is open.
    void DrainQueue(int maxPopups = 10) {
        for (int i = 0; i < maxPopups; ++i) {
            // Ends quietly when no popup appears within 200 frames, which is how an empty wait
            // list is recognised. Callers therefore also get about 2 s of run time after the last
            // close.
            if (!world.StepUntil(
                    [&] { return popups->ActiveView && popups->ActiveView->GetGameObject()->ActiveSelf(); },
                    200))
                return;
            const std::string type = popups->ActiveView->ContentType;
            // A failed assertion leaves only this helper, not the calling test. The second
            // condition accepts a popup that went away during the wait.
            ASSERT_TRUE(WaitUntilOpened(type) || !popups->ActiveView);
            popups->CloseNow();
        }
    }
    std::vector<std::string> openings;
};

TEST_F(PopupTest, StackEntriesComeBeforeQueuedOnesAfterTheActivePopupCloses) {
    AddPopup("X");
    AddPopup("A");
    AddPopup("B");
    AddPopup("C");
    Begin();
    popups->Register("X");
    ASSERT_TRUE(WaitUntilOpened("X"));
    WatchOpenings();
    popups->Register("A", NavigationType::Queue);
    popups->Register("B", NavigationType::Queue);
    popups->Register("C", NavigationType::Stack);
    world.Step(30);
    EXPECT_TRUE(openings.empty()) << "nothing opens over an active popup";
    popups->CloseNow();
    DrainQueue();
    // C was registered last but as a stack entry, so it goes ahead of A and B, which keep their
    // own order.
    EXPECT_EQ(openings, (std::vector<std::string>{"C", "A", "B"}));
}

TEST_F(PopupTest, APopupLifeRunsInOrderAndTheNextOneWaitsAFixedStepAfterTheClose) {
    TestPopup* a = AddPopup("A", true);
    AddPopup("B");
    Begin();
    Watch(popups, "M");
    int allClosed = 0;
    popups->AllPopupsClosed.Add([&] { ++allClosed; });
    auto params = std::make_shared<PopupParams>("A");
    params->SetOpenCallback([&] { journal.Add("open callback"); });
    params->SetCloseCallback(
        [&](bool) { journal.Add(popups->ActiveView ? "close callback active" : "close callback none"); });
    popups->Register(params);
    EXPECT_FALSE(a->GetGameObject()->ActiveSelf()) << "the opener waits for the end of the frame";
    world.Step();
    EXPECT_TRUE(a->GetGameObject()->ActiveSelf());
    EXPECT_EQ(params->SortingOrder(), popups->CurrentOrder());
    EXPECT_FALSE(a->CloseButton->GetGameObject()->ActiveSelf()) << "hidden while opening";
    a->CloseButton->OnClick.Raise();
    world.AdvanceRealtime(0.35);
    EXPECT_TRUE(popups->ActiveView) << "a press during the opening animation does nothing";
    EXPECT_TRUE(a->CloseButton->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(a->_closeButtonElements[0]->ActiveSelf());
    EXPECT_NEAR(a->GetTransform()->LocalScale().x, 1.0f, 1e-4);

    // B has to be waiting before A closes, so that the opener run after A finds an entry and does
    // not raise AllPopupsClosed. That is why allClosed is still 0 once B has opened.
    popups->Register("B", NavigationType::Queue);
    a->CloseButton->OnClick.Raise();
    EXPECT_FALSE(a->CloseButton->GetGameObject()->ActiveSelf());
    world.AdvanceRealtime(0.25);
    EXPECT_FALSE(a->GetGameObject()->ActiveSelf());
    EXPECT_NEAR(a->GetTransform()->LocalScale().x, 0.3f, 1e-4);
    const std::vector<std::string> expected = {"M Opening A",        "M Changed A", "M Opened A",
                                               "open callback",      "M Closing A", "M Closed A",
                                               "close callback none"};
    // B may already have begun to open within the 0.25 s, so only the first seven entries are
    // compared. The min keeps the range inside a shorter journal, which then simply fails the
    // comparison.
    const std::vector<std::string> head(
        journal.entries.begin(), journal.entries.begin() + std::min<std::size_t>(7, journal.entries.size()));
    EXPECT_EQ(head, expected);
    ASSERT_TRUE(WaitUntilOpened("B"));
    EXPECT_EQ(allClosed, 0);
    popups->CloseNow();
    world.Step(10);
    EXPECT_EQ(allClosed, 1) << "raised once, by the opener run that the last close scheduled";
}

TEST_F(PopupTest, ABlackListedPopupWaitsForAPanelThatAllowsIt) {
    AddPanel("Game");
    AddPanel("Menu");
    AddPopup("Offer");
    Begin();
    popups->_panelBlackListDictionary.Set("Game", TavloNavigation::PopupManager::ListContainer({"Offer"}));
    panels->Open("Game");
    auto offer = std::make_shared<PopupParams>("Offer", NavigationType::Queue);
    popups->Register(offer);
    // Register changes the type on the caller's own parameters object, so a popup held by the
    // black list does not keep its place as a queued one.
    EXPECT_EQ(offer->GetNavigationType(), NavigationType::Stack) << "moved to the front of the wait list";
    world.Step(60);
    EXPECT_FALSE(popups->ActiveView);
    EXPECT_TRUE(popups->ExistsInQueue("Offer"));
    // The change of panel alone brings the held popup up; it is not registered again.
    panels->ChangePanel("Menu");
    EXPECT_TRUE(WaitUntilOpened("Offer"));
}

TEST_F(PopupTest, ForceShowPassesTheBlackList) {
    AddPanel("Game");
    AddPopup("Notice");
    Begin();
    popups->_panelBlackListDictionary.Set("Game", TavloNavigation::PopupManager::ListContainer({"Notice"}));
    panels->Open("Game");
    // The third argument lets the popup past the black list, which would otherwise hold it as it
    // held Offer in the test above.
    popups->Register(std::make_shared<PopupParams>("Notice", NavigationType::Queue, true));
    EXPECT_TRUE(WaitUntilOpened("Notice"));
}

TEST_F(PopupTest, TheMasterSwitchHoldsEverythingAndReleasesNewestFirst) {
    AddPopup("A");
    AddPopup("B");
    Begin();
    int allClosed = 0;
    popups->AllPopupsClosed.Add([&] { ++allClosed; });
    WatchOpenings();
    // Popups held by the switch lose their queue order: A then B go in, B then A come out.
    // AllPopupsClosed stays silent while they wait.
    popups->ShouldOpenPopup = false;
    popups->Register("A", NavigationType::Queue);
    popups->Register("B", NavigationType::Queue);
    world.Step(60);
    EXPECT_TRUE(openings.empty());
    EXPECT_EQ(allClosed, 0);
    popups->ShouldOpenPopup = true;
    DrainQueue();
    EXPECT_EQ(openings, (std::vector<std::string>{"B", "A"}));
}

TEST_F(PopupTest, NoDuplicatePopupsAreDroppedWhileWaitingOrShowing) {
    AddPopup("Rate");
    AddPopup("Other");
    Begin();
    popups->_noDuplicateList.List = {"Rate"};
    int incoming = 0;
    popups->IncomingPopupScreen.Add([&] { ++incoming; });
    popups->ShouldOpenPopup = false;
    popups->Register("Other", NavigationType::Queue);
    popups->Register("Rate", NavigationType::Queue);
    popups->Register("Rate", NavigationType::Queue);
    EXPECT_EQ(ErrorCount("Same content with type Rate exists in queue. Discarding..."), 1);
    EXPECT_EQ(incoming, 2);
    popups->ShouldOpenPopup = true;
    // Rate was registered after Other, so it is released first and Other is still waiting for the
    // checks below.
    ASSERT_TRUE(WaitUntilOpened("Rate"));
    popups->Register("Rate");
    EXPECT_EQ(ErrorCount("Same content with type Rate exists in queue. Discarding..."), 2);
    EXPECT_TRUE(popups->ExistsInQueue("Other"));
    EXPECT_FALSE(popups->ExistsInQueue("Rate"));
}

TEST_F(PopupTest, RestoreShowsAPopupAgainWithItsLastParametersOnly) {
    AddPopup("Shop");
    Begin();
    EXPECT_FALSE(popups->Restore("Shop"));
    EXPECT_EQ(ErrorCount("ATTEMPTED TO RESTORE A POPUP NEVER OPENED BEFORE! THIS IS NOT ALLOWED!"), 1);
    auto params = std::make_shared<PopupParams>("Shop");
    popups->Register(params);
    ASSERT_TRUE(WaitUntilOpened("Shop"));
    popups->CloseNow();
    world.Step(5);
    EXPECT_TRUE(popups->Restore("Shop", 7));
    ASSERT_TRUE(WaitUntilOpened("Shop"));
    // Compares pointers: Restore reuses the very object from the first registration, not a copy of
    // it.
    EXPECT_EQ(popups->ActiveParams, params);
}

TEST_F(PopupTest, ClosingByNameOnlyClosesTheActivePopup) {
    AddPopup("A");
    Begin();
    popups->Register("A");
    ASSERT_TRUE(WaitUntilOpened("A"));
    // A name other than the active popup's gives a warning and closes nothing, so a late request
    // cannot close a different popup.
    popups->CloseNow("B");
    EXPECT_TRUE(world.Logs().Contains(engine::LogType::Warning, "Popup is NOT active: B"));
    EXPECT_TRUE(popups->ActiveView);
    popups->CloseNow("A");
    EXPECT_FALSE(popups->ActiveView);
    popups->CloseButtonClicked();
    EXPECT_EQ(ErrorCount("ActivePopupView is NULL!"), 1);
}

// A panel that animates in until told it has finished.
class AnimatingPanel : public TavloNavigation::PanelView, public TavloNavigation::IPanelAnimationsHandler {
public:
    bool IsAnimationsFinished() const override { return finished; }
    void Finish() {
        // The flag is set before the event, so a listener that asks IsAnimationsFinished during
        // the event already gets true.
        finished = true;
        AllAnimationsFinished.Raise(false);
    }
    bool finished = false;
};

TEST_F(PopupTest, PopupsWaitForThePanelAnimationsAndTheWaitEndsWithThem) {
    auto* intro = AddScreen<AnimatingPanel>(panels, "Intro");
    AddPopup("A");
    AddPopup("B");
    Begin();
    int allClosed = 0;
    popups->AllPopupsClosed.Add([&] { ++allClosed; });
    WatchOpenings();
    panels->Open("Intro");
    // Registered in different frames, so two openers each find the panel still animating.
    popups->Register("A", NavigationType::Queue);
    world.Step(3);
    popups->Register("B", NavigationType::Queue);
    world.Step(30);
    EXPECT_TRUE(openings.empty()) << "held while the panel animates in";

    intro->Finish();
    EXPECT_EQ(intro->AllAnimationsFinished.SubscriberCount(), 0u) << "the wait ends with the first report";
    DrainQueue();
    // Unlike the master switch, this wait keeps the queue order: A still comes before B.
    EXPECT_EQ(openings, (std::vector<std::string>{"A", "B"}));
    world.Step(10);
    // When A closes, B is still waiting, so only the close of B leads to the event.
    EXPECT_EQ(allClosed, 1);

    // A later report from the same panel starts no opener.
    intro->AllAnimationsFinished.Raise(true);
    world.Step(10);
    EXPECT_EQ(allClosed, 1);
}

}  // namespace navtest
