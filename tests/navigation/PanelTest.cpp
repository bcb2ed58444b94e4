/*
 * Pins down how the panel manager opens, closes and replaces panels, and how it reports misuse.
 * Open takes a name or a PanelParams and returns the screen, or null when it refuses. ChangePanel
 * and CloseAndDo build on the close: with a panel active, what follows runs after a delay and not
 * inside the close, so the tests advance the clock before they look. Two local panel types alter
 * how a close is reported, to separate the screen's reports from what the manager does with them.
 */
#include <memory>
#include <stdexcept>

#include "engine/core/Exceptions.h"
#include "navigation/CommonContentTypes.h"
#include "tests/navigation/NavigationFixture.h"

namespace navtest {

using TavloNavigation::Models::ContentParams;
using TavloNavigation::Models::PanelParams;

class PanelTest : public NavigationTest {};

TEST_F(PanelTest, OpenAndCloseRunInTheDocumentedOrder) {
    TestPanel* a = AddPanel("A");
    Begin();
    Watch(panels, "M");
    a->Opening.Add([&] { journal.Add("S Opening"); });
    auto params = std::make_shared<PanelParams>("A");
    params->SetCloseCallback([&](bool ok) {
        // Records the result passed in and whether a panel is still active at that moment. The
        // expected "callback true none" means that the active view was cleared before the callback
        // ran.
        journal.Add(std::string("callback ") + (ok ? "true" : "false") +
                    (panels->ActiveView ? " active" : " none"));
    });

    EXPECT_EQ(panels->Open(params), a);
    // Subscribed after the manager, as a screen's other listeners are.
    a->Closed.Add([&](bool ok) { journal.Add(std::string("S Closed ") + (ok ? "true" : "false")); });
    EXPECT_TRUE(a->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(panels->CompareActiveContentType("A"));
    a->IsSuccess = true;
    panels->Close();
    EXPECT_FALSE(a->GetGameObject()->ActiveSelf());
    EXPECT_EQ(panels->PreviousPanelView.Get(), a);

    const std::vector<std::string> expected = {"M Opening A",       "M Changed A", "S Opening",
                                               "M Closing A",       "M Closed A",  "S Closed true",
                                               "callback true none"};
    EXPECT_EQ(journal.entries, expected);
}

TEST_F(PanelTest, OpeningErrorsAreLoggedAndNothingIsShown) {
    TestPanel* a = AddPanel("A");
    Begin();
    EXPECT_EQ(panels->Initialize(nullptr), nullptr);
    // The shared protocol logs under the base class's name.
    EXPECT_EQ(ErrorCount("[ContentManagerBase] : Content Params could NOT be found!"), 1);
    EXPECT_EQ(panels->Open("Missing"), nullptr);
    EXPECT_EQ(ErrorCount("Content Definition could NOT be found!"), 1);

    panels->Open("A");
    EXPECT_EQ(panels->Open("A"), nullptr);
    EXPECT_EQ(ErrorCount("A is ALREADY opened. Close it or use ChangePanel"), 1);
    EXPECT_EQ(panels->ActivePanelView(), a);
}

TEST_F(PanelTest, ChangePanelOpensTheNewPanelOneFixedStepAfterTheOldOneClosed) {
    TestPanel* a = AddPanel("A");
    TestPanel* b = AddPanel("B");
    Begin();
    panels->Open("A");
    Watch(panels, "M");
    panels->ChangePanel("A");
    EXPECT_TRUE(journal.entries.empty()) << "changing to the panel on show does nothing";

    panels->ChangePanel("B");
    EXPECT_FALSE(a->GetGameObject()->ActiveSelf());
    EXPECT_EQ(panels->ActiveView.Get(), nullptr) << "the new panel is not opened inside the close";
    // Frames last 0.01 s: after one, only half of the 0.02 s wait has passed; after two more, 0.03
    // s have passed and B is open.
    world.Step(1);
    EXPECT_FALSE(b->GetGameObject()->ActiveSelf()) << "a fixed step (0.02 s) has not passed yet";
    world.Step(2);
    EXPECT_EQ(panels->ActivePanelView(), b);
}

TEST_F(PanelTest, ASecondChangeWithinTheDelayWinsAndTheFirstOpenIsRefused) {
    AddPanel("A");
    TestPanel* b = AddPanel("B");
    TestPanel* c = AddPanel("C");
    Begin();
    panels->Open("C");
    panels->ChangePanel("A");  // closes C, opens A later
    panels->ChangePanel("B");  // no panel is active: B opens at once
    EXPECT_EQ(panels->ActivePanelView(), b);
    // The delayed open of A falls due within these 0.05 s, finds B active and is turned down like
    // any second Open.
    world.AdvanceRealtime(0.05);
    EXPECT_EQ(ErrorCount("B is ALREADY opened. Close it or use ChangePanel"), 1);
    EXPECT_EQ(panels->ActivePanelView(), b);
    EXPECT_FALSE(c->GetGameObject()->ActiveSelf());
}

TEST_F(PanelTest, CloseAndDoRunsAtOnceWithoutAScreenAndOnlyTheLastActionOtherwise) {
    AddPanel("A");
    Begin();
    Watch(panels, "M");
    int ran = 0;
    panels->CloseAndDo([&] { ++ran; });
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(journal.entries.empty());

    // A panel that reports its close only when told, so the close stays in progress.
    struct SlowPanel : TavloNavigation::PanelView {
        // Takes the place of the base class's report, so Close leaves the manager waiting until
        // Finish calls PanelView::OnClosed.
        void OnClosed() override { pending = true; }
        void Finish() { PanelView::OnClosed(); }
        bool pending = false;
    };
    auto* slow = AddScreen<SlowPanel>(panels, "Slow");
    panels->Open("Slow");
    int first = 0, second = 0;
    panels->CloseAndDo([&] { ++first; });
    // Called while the first close is still in progress, this replaces the stored action instead
    // of adding to it, so first stays 0 and second ends at 1.
    panels->CloseAndDo([&] { ++second; });
    world.AdvanceRealtime(0.1);
    EXPECT_TRUE(slow->pending);
    EXPECT_EQ(first + second, 0) << "nothing runs before the manager hears the close";
    slow->Finish();
    EXPECT_EQ(first + second, 0) << "the continuation never runs inside the close";
    // Longer than the fixed step of 0.02 s, so the continuation has run by now. The further 0.1 s
    // below would expose a repeated run.
    world.AdvanceRealtime(0.05);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    world.AdvanceRealtime(0.1);
    EXPECT_EQ(second, 1);
}

TEST_F(PanelTest, ClosedScreenEventsWithNoActiveScreenAreReported) {
    TestPanel* a = AddPanel("A");
    Begin();
    panels->Open("A");
    // A panel is active here, so this call adds no error; the two calls after Close make up the
    // count of 2.
    panels->ContentOpened();
    panels->Close();
    panels->ContentOpened();
    panels->ContentClosed(true);
    EXPECT_EQ(ErrorCount("ActiveView is NULL!"), 2);
    EXPECT_FALSE(panels->CompareActiveContentType("A"));
    EXPECT_FALSE(panels->CompareActiveContentType(""));
    (void)a;
}

TEST_F(PanelTest, APanelThatReportsItsOwnCloseIsReportedTwiceButHandledOnce) {
    struct SelfReportingPanel : TavloNavigation::PanelView {
        void Close() override {
            PanelView::Close();
            // PanelView::Close has already reported the close, so this is the second report from
            // one Close call. The close callback runs for both, while the manager raises Closed
            // once.
            OnClosed();
        }
    };
    auto* a = AddScreen<SelfReportingPanel>(panels, "A");
    Begin();
    int callbacks = 0, managerClosed = 0;
    auto params = std::make_shared<PanelParams>("A");
    params->SetCloseCallback([&](bool) { ++callbacks; });
    panels->Closed.Add([&](std::string) { ++managerClosed; });
    panels->Open(params);
    panels->Close();
    EXPECT_EQ(callbacks, 2);
    EXPECT_EQ(managerClosed, 1);
    (void)a;
}

TEST_F(PanelTest, DefinitionsLookupsAndCopies) {
    TestPanel* a = AddPanel("A");
    Begin();
    // The inner AddPanel first registers A2 under its own name. Only the outer call, with the
    // taken name A, is refused, and A keeps its first screen.
    panels->AddDefinition("A", AddPanel("A2"));
    EXPECT_EQ(ErrorCount("A alreadys EXISTS in definitions!"), 1);
    EXPECT_EQ(panels->GetPanelView("A"), a);
    // A and A2 are both of type TestPanel; the lookup by type gives the one that was there when
    // the managers started.
    EXPECT_EQ(panels->GetDefinition<TestPanel>(), a);
    try {
        panels->GetPanelView("Nope");
        ADD_FAILURE() << "an undefined panel must fail";
    } catch (const engine::ArgumentError& error) {
        EXPECT_STREQ(error.what(), "Content type Nope is not defined as a panel!");
    }
    panels->AddDefinition("X", a, "Holiday");
    EXPECT_TRUE(
        world.Logs().Contains(engine::LogType::Warning, "Variation Holiday does not exist. Adding new."));

    auto params = std::make_shared<PanelParams>("A");
    panels->Open(params);
    // GetParameters hands out a copy: renaming it leaves the object that the caller passed to Open
    // as it was.
    auto copy = a->GetParameters();
    ASSERT_NE(copy, nullptr);
    copy->SetContentType("Changed");
    EXPECT_EQ(params->ContentType(), "A");
}

}  // namespace navtest
