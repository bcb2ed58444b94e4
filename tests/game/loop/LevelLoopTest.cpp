/*
 * Plays the whole level loop in a test world: boot, waiting for the client, loading a level,
 * finishing it, leaving the level-end screen and loading the next. SetUp registers three small
 * level templates, bare panels and a short crossfade, then Boot adds the GameController that sets
 * things going. Tests signal the client through TavGmControllerBase, before Boot to skip the wait
 * or after it to observe the wait. FinishLevel carries one level through to its successor. Level
 * templates and event handlers live in static registries, so they are taken out again when a test
 * is done.
 */
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analytics/TavAnalyticsController.h"
#include "engine/content/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "engine/storage/DeviceSettings.h"
#include "engine/ui/Image.h"
#include "game/flow/PlayerData.h"
#include "game/loop/CrossfadeBehaviour.h"
#include "game/loop/GameContentTypes.h"
#include "game/loop/GameController.h"
#include "game/loop/InGameController.h"
#include "game/loop/LevelContentLoader.h"
#include "game/screens/GameOverPanelParams.h"
#include "gm/core/TavGmControllerBase.h"
#include "navigation/Nav.h"
#include "navigation/PanelManager.h"
#include "tests/game/stats/StatStoreFixture.h"

namespace {

using Game::Scripts::Behaviours::CrossfadeBehaviour;
using Game::Scripts::Behaviours::LevelBehaviour;
using Game::Scripts::Controllers::GameContentTypes;
using Game::Scripts::Controllers::GameController;
using Game::Scripts::Controllers::InGameController;
using Game::Scripts::Models::PlayerData;

// A level template that says which name it was built from.
struct NamedLevel : LevelBehaviour {
    std::string name;
};

class TestPanel : public TavloNavigation::PanelView {};

class LevelLoopTest : public game_testing::StatStoreFixture {
protected:
    // Order matters: the level templates and panels exist before the InGameController that uses
    // them, and all of it exists before a test calls Boot.
    void SetUp() override {
        StatStoreFixture::SetUp();
        PlayerData::ResetStats();
        for (const char* name : {"A", "B", "C"}) {
            // The lambda keeps only the pointer, which stays valid after the loop because it
            // points to a string literal.
            engine::Resources::Register(
                std::string(InGameController::LevelPathPrefix) + name, [name](engine::GameObject& root) {
                    auto* level = root.AddComponent<NamedLevel>();
                    level->name = name;
                    // Each template makes a sky material of its own, so that comparing materials
                    // can tell whose sky is showing.
                    level->_skybox = engine::Material::CreateSky(
                        engine::Color::White(), engine::Color::Gray(), engine::Color::Black(), 0.5f);
                });
        }
        TavloAnalytics::TavAnalyticsController::ReportSent.Add(
            [this](const std::string& event, std::optional<float>, const auto&) {
                // Only event names are kept, in order of arrival; the value and the parameters are
                // ignored.
                reports.push_back(event);
            });

        engine::GameObject* ui = world.Create("Navigation");
        panels = ui->AddComponent<TavloNavigation::PanelManager>();
        for (const char* type : {GameContentTypes::LoadingPanel, GameContentTypes::InGamePanel,
                                 GameContentTypes::GameOverPanel}) {
            engine::GameObject* object = world.Create(type, ui->GetTransform());
            // Starts hidden, so a panel becomes visible only through navigation.
            object->SetActive(false);
            panels->AddDefinition(type, object->AddComponent<TestPanel>());
        }
        engine::GameObject* cover = world.Create("Cover");
        cover->AddComponent<engine::ui::Image>();
        auto* fade = cover->AddComponent<CrossfadeBehaviour>();
        // In and out together last 0.4 s, which fits inside the 0.5 s and 0.6 s the tests wait for
        // a level swap.
        fade->CrossfadeIn = 0.2f;
        fade->CrossfadeOut = 0.2f;
        levels = world.Create("Levels")->AddComponent<InGameController>();
        // Short names; joined to LevelPathPrefix they give the paths registered above.
        levels->_levelList = {"A", "B", "C"};
        world.Step();
    }
    void TearDown() override {
        for (const char* name : {"A", "B", "C"})
            engine::Resources::Unregister(std::string(InGameController::LevelPathPrefix) + name);
        StatStoreFixture::TearDown();
    }

    // Adds the controller and runs one frame. It does not wait for initialisation: unless the
    // client has been marked ready beforehand, the returned game is still on the loading panel.
    GameController* Boot() {
        auto* game = world.Create("Game")->AddComponent<GameController>();
        world.Step();
        return game;
    }
    // Whether the world's sky is the one of the level in play.
    bool ShowsPlayingLevelsSky() {
        // With no level in play, or one without a sky, the answer is false, so two missing skies
        // never count as a match.
        const LevelBehaviour* level = levels->CurrentLevel.Get();
        return level && level->_skybox &&
               engine::RenderSettings::Of(world.GetWorld()).Skybox() == level->_skybox;
    }
    // An empty string stands for no level, or for one that is not a NamedLevel.
    std::string PlayingName() {
        auto* level = dynamic_cast<NamedLevel*>(levels->CurrentLevel.Get());
        return level ? level->name : std::string();
    }
    // Finishes the level in play and leaves the level-end screen; returns the earned coins shown.
    int FinishLevel(bool success) {
        levels->CurrentLevel->Complete(success, 0);
        // The level-end screen must hold back for longer than this second, so its absence is
        // checked before waiting for it.
        world.AdvanceRealtime(1.0);
        EXPECT_FALSE(panels->CompareActiveContentType(GameContentTypes::GameOverPanel)) << "shown after 1 s";
        world.StepUntil([&] { return panels->CompareActiveContentType(GameContentTypes::GameOverPanel); },
                        10);
        // The cast gives null both when no parameters are active and when another screen's are;
        // the failure message below tells the two apart.
        auto params = std::dynamic_pointer_cast<Game::Scripts::UI::GameOverPanelParams>(panels->ActiveParams);
        if (!params) {
            ADD_FAILURE() << "level-end screen not shown; active: "
                          << (panels->ActiveParams ? panels->ActiveParams->ContentType()
                                                   : std::string("none"));
            // Outside the 100 to 199 range a caller checks, so a missing screen cannot pass for a
            // real reward.
            return -1;
        }
        // Stands in for the player leaving the screen; it is what moves the loop on to the next
        // level.
        params->OnCompleted();
        world.AdvanceRealtime(0.6);
        // The shared pointer held here keeps the parameters alive although their screen has been
        // left.
        return params->EarnedCoin;
    }

    TavloNavigation::PanelManager* panels = nullptr;
    InGameController* levels = nullptr;
    std::vector<std::string> reports;
};

TEST_F(LevelLoopTest, BootWaitsOnTheLoadingPanelForTheClientThenPlaysTheFirstLevel) {
    GameController* game = Boot();
    EXPECT_TRUE(panels->CompareActiveContentType(GameContentTypes::LoadingPanel));
    // A full second without the client changes nothing: waiting has no timeout this short, and no
    // level is loaded early.
    world.AdvanceRealtime(1);
    EXPECT_FALSE(game->IsInitialized());
    EXPECT_FALSE(levels->CurrentLevel);
    int started = 0;
    InGameController::GameStarted.Add([&] { ++started; });
    // The game is initialised within this very call, as the check below runs with no step in
    // between; the level itself follows after the crossfade.
    TavloGM::TavGmControllerBase::SetIsInitialized(true);
    EXPECT_TRUE(game->IsInitialized());
    world.AdvanceRealtime(0.5);
    EXPECT_EQ(PlayingName(), "A");
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(panels->CompareActiveContentType(GameContentTypes::InGamePanel));
    // The handler refers to a local of this test, and the event is static.
    InGameController::GameStarted.Clear();
}

// A level too big for one frame is built a slice per frame behind the loading panel and starts
// once, in the frame after the last slice.
TEST_F(LevelLoopTest, ALevelBuiltInSlicesStartsAfterItsLastSliceWithTheLoadingPanelUp) {
    using Game::Scripts::Behaviours::LevelContentLoader;
    // Counts slices as they run. The template refers to it, so the template is unregistered before
    // the test returns.
    int built = 0;
    engine::Resources::Register(std::string(InGameController::LevelPathPrefix) + "Big",
                                [&built](engine::GameObject& root) {
                                    root.AddComponent<NamedLevel>()->name = "Big";
                                    auto* loader = root.AddComponent<LevelContentLoader>();
                                    // Queues three slices, so the level needs three frames of
                                    // building.
                                    for (int i = 0; i < 3; ++i)
                                        loader->Queue([&built] { ++built; });
                                });
    // With a single entry, any player level leads to this template.
    levels->_levelList = {"Big"};
    GameController* game = Boot();
    int started = 0;
    InGameController::GameStarted.Add([&] { ++started; });
    TavloGM::TavGmControllerBase::SetIsInitialized(true);
    ASSERT_TRUE(game->IsInitialized());
    // Stops on the frame in which the level first exists, before its slices have run, so the loop
    // below can count them from zero.
    world.StepUntil([&] { return levels->CurrentLevel.Get() != nullptr; }, 1000);
    ASSERT_EQ(PlayingName(), "Big");
    // One slice a frame; until the last has run the level waits on the loading panel.
    for (int frame = 0; built < 3; ++frame) {
        // Bounds the loop: a frame that builds nothing cannot keep it running for ever.
        ASSERT_LT(frame, 3) << "more frames than slices";
        EXPECT_EQ(started, 0);
        EXPECT_TRUE(panels->CompareActiveContentType(GameContentTypes::LoadingPanel));
        const int before = built;
        world.Step();
        // Exactly one more: two slices in a frame would defeat the slicing, and none would stall
        // the load.
        EXPECT_EQ(built, before + 1);
    }
    // It starts in a frame of its own, the one after the last slice.
    EXPECT_EQ(started, 0);
    world.Step();
    EXPECT_EQ(started, 1);
    world.AdvanceRealtime(0.5);
    EXPECT_TRUE(panels->CompareActiveContentType(GameContentTypes::InGamePanel));
    // Further frames neither start the level again nor run a slice twice.
    EXPECT_EQ(started, 1);
    EXPECT_EQ(built, 3);
    InGameController::GameStarted.Clear();
    // TearDown removes only A, B and C.
    engine::Resources::Unregister(std::string(InGameController::LevelPathPrefix) + "Big");
}

TEST_F(LevelLoopTest, LevelsCycleByPlayerLevelAndAFailedLevelIsPlayedAgain) {
    struct Case {
        int playerLevel;
        const char* name;
    };
    // The index is (player level - 1) mod 3: level 4 gives 3 mod 3 = 0, which is A again, and
    // level 5 gives 1, which is B.
    for (const Case c : {Case{1, "A"}, Case{2, "B"}, Case{3, "C"}, Case{4, "A"}, Case{5, "B"}}) {
        const engine::Prefab* level = levels->GetLevelToLoad(c.playerLevel);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->Path(), std::string("Levels/Level_") + c.name) << "player level " << c.playerLevel;
    }

    // The client is ready before Boot here, so the game goes straight on to the first level.
    TavloGM::TavGmControllerBase::SetIsInitialized(true);
    Boot();
    world.AdvanceRealtime(0.5);
    ASSERT_EQ(PlayingName(), "A");
    EXPECT_TRUE(ShowsPlayingLevelsSky());
    // A lost level still shows earned coins, somewhere from 100 to 199.
    const int coins = FinishLevel(false);
    EXPECT_GE(coins, 100);
    EXPECT_LE(coins, 199);
    EXPECT_EQ(PlayerData::PlayerLevel(), 1);
    EXPECT_EQ(PlayingName(), "A") << "a failed level is played again";
    EXPECT_EQ(reports, (std::vector<std::string>{"FirstLevelCompleted"}))
        << "reported on the first end, won or lost";

    // A win raises the level to 2, so the index becomes 1 and B is loaded.
    FinishLevel(true);
    EXPECT_EQ(PlayerData::PlayerLevel(), 2);
    EXPECT_EQ(engine::DeviceSettings::GetInt("PlayerLevel"), 2) << "stored at once, so a kill keeps it";
    EXPECT_EQ(PlayingName(), "B");
    EXPECT_TRUE(ShowsPlayingLevelsSky()) << "each level puts its own sky up";
    EXPECT_EQ(reports.size(), 1u) << "only once";
    EXPECT_TRUE(PlayerData::FirstLevelCompleted());
}

// Stored values no play could reach are corrected on load: level 0 plays as level 1 and a mouth
// level past the last upgrade is the last one; winning at the largest level keeps it there.
TEST_F(LevelLoopTest, StoredLevelsOutOfRangeAreCorrectedAndTheLargestDoesNotWrap) {
    // Written straight into the settings, past PlayerData, so that the out-of-range values meet
    // the correction when they are read.
    engine::DeviceSettings::SetInt("PlayerLevel", 0);
    engine::DeviceSettings::SetInt("MouthUpgradeLevel", 1000000);
    TavloGM::TavGmControllerBase::SetIsInitialized(true);
    Boot();
    world.AdvanceRealtime(0.5);
    EXPECT_EQ(PlayerData::PlayerLevel(), 1);
    EXPECT_EQ(PlayerData::MouthUpgradeLevel(), 20);
    EXPECT_EQ(PlayingName(), "A");

    constexpr int Largest = std::numeric_limits<int>::max();
    // Adding one to the largest int would overflow, which is undefined for a signed type, so the
    // win has to leave the value alone.
    PlayerData::SetPlayerLevel(Largest);
    FinishLevel(true);
    EXPECT_EQ(PlayerData::PlayerLevel(), Largest);
    // With a 32-bit int that is 2147483646, a multiple of 3, hence index 0.
    EXPECT_EQ(PlayingName(), "A") << "(largest - 1) mod 3 is 0";
}

TEST_F(LevelLoopTest, DoAfterInitializedRunsNowWhenReadyAndOnceOtherwise) {
    GameController* game = Boot();
    int ran = 0;
    // The client is not ready, so the callback is held back rather than run.
    game->DoAfterInitialized([&] { ++ran; });
    EXPECT_EQ(ran, 0);
    game->SetIsInitialized(true);
    EXPECT_EQ(ran, 1);
    // Raising the event by hand shows that the held callback was dropped after its first run and
    // does not fire again.
    GameController::Initialized.Raise(true);
    EXPECT_EQ(ran, 1);
    // Already initialised, so this one runs inside the call.
    game->DoAfterInitialized([&] { ++ran; });
    EXPECT_EQ(ran, 2);
}

}  // namespace
