// The game's steady frame allocates nothing: the shipped game, headless in simulated time (a fixed
// 1/60 s a frame), waits in its first level with the HUD up, the character idling and its physics,
// routines, tweens and UI running (the connectivity watcher reading the system's network state
// once a second among them), and the counting allocator counts what the main thread
// allocates in each frame of that wait. A frame in which something new happens is not a steady
// one: the level starts, a screen or popup opens, the crossfade between screens runs or ends, or
// the game-management client has a request out (its answer is new data). Every other frame must
// allocate nothing; when one does, the failure shows the call stacks of its first allocations.

#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/nomfare/GameApp.h"
#include "engine/core/World.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/DeviceSettings.h"
#include "engine/testing/AllocationCounter.h"
#include "game/loop/InGameController.h"
#include "game/stats/PlayerStats.h"
#include "navigation/PanelManager.h"
#include "navigation/PopupManager.h"
#include "tests/app/FreshGameData.h"
#include "tests/app/UnrelatedWork.h"
#include "tests/engine/storage/TempFolder.h"

namespace {

using Game::Scripts::Controllers::InGameController;

// Frames of the wait that are looked at, counted from the frame the level started.
constexpr long long kSteadyFrames = 600;
// Frames whose allocations are shown in full when the test fails.
constexpr int kReportedFrames = 3;

class SteadyFrameAllocationTest : public apptest::FreshGameData<> {
protected:
};

TEST_F(SteadyFrameAllocationTest, WaitingInTheFirstLevelAllocatesNothingInASteadyFrame) {
    nomfare::GameOptions options;
    options.headless = true;
    options.dataDir = data.Path().string();
    options.frames = 200000;  // a guard only: the run ends once the wait has been looked at

    // The frame's allocations are counted by a scope made at the end of the frame before; the
    // bookkeeping between two scopes is not counted.
    std::optional<engine::testing::AllocationScope> frameScope;
    long long started = -1;
    bool eventful = false;    // something new happened in the current frame
    bool busyBefore = false;  // a fade ran or a request was out at the end of the frame before
    bool watching = false;
    engine::EventToken startedToken{}, panelToken{}, popupToken{};
    engine::Ref<TavloNavigation::PanelManager> panels;
    engine::Ref<TavloNavigation::PopupManager> popups;
    long long steady = 0, eventfulFrames = 0, allocatingFrames = 0;
    std::uint64_t allocations = 0, eventfulAllocations = 0;
    std::string report;
    int reported = 0;

    options.onFrame = [&](engine::World& world, long long frame) {
        const std::uint64_t count = frameScope ? frameScope->Count() : 0;
        const bool busy = apptest::UnrelatedWorkRuns(world);
        eventful = eventful || busy || busyBefore;
        busyBefore = busy;
        if (frameScope && count > 0 && started >= 0 && !eventful && reported < kReportedFrames) {
            ++reported;
            report += "frame " + std::to_string(frame - started) + " of the level made " +
                      std::to_string(count) + " allocation(s):\n" + frameScope->Stacks();
        }
        frameScope.reset();
        if (!watching) {
            // The run's start drops every class-level handler, so these go in on its first frame.
            watching = true;
            startedToken = InGameController::GameStarted.Add([&] { eventful = true; });
            panels = world.FindObjectOfType<TavloNavigation::PanelManager>();
            popups = world.FindObjectOfType<TavloNavigation::PopupManager>();
            if (auto* manager = panels.Get())
                panelToken = manager->ActiveViewChanged.Add([&](const std::string&) { eventful = true; });
            if (auto* manager = popups.Get())
                popupToken = manager->Opened.Add([&](const std::string&) { eventful = true; });
        }
        if (started < 0 && InGameController::Instance() && InGameController::Instance()->CurrentLevel.Get())
            started = frame;
        if (started >= 0 && frame > started) {
            if (eventful) {
                ++eventfulFrames;
                eventfulAllocations += count;
            } else {
                ++steady;
                allocations += count;
                allocatingFrames += count > 0 ? 1 : 0;
            }
        }
        eventful = false;
        if (started >= 0 && frame - started >= kSteadyFrames)
            world.RequestQuit();
        frameScope.emplace(true);
    };
    nomfare::GameSummary summary;
    const int status = nomfare::RunGame(options, &summary);
    frameScope.reset();
    InGameController::GameStarted.Remove(startedToken);

    ASSERT_EQ(status, 0);
    ASSERT_GE(started, 0) << "the first level started";
    EXPECT_EQ(summary.levelsStarted, 1);
    // Most of the wait is steady: a run in which every frame had something new would prove nothing.
    EXPECT_GE(steady, kSteadyFrames / 2) << eventfulFrames << " frames had something new";
    // The counter counts: the frames in which the level came in did allocate.
    EXPECT_GT(eventfulAllocations, 0u);
    EXPECT_EQ(allocations, 0u) << allocatingFrames << " of " << steady << " steady frames allocated\n"
                               << report;
}

}  // namespace
