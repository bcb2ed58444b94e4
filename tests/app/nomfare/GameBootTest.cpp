#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/nomfare/GameApp.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/DeviceSettings.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/character/CharacterSeams.h"
#include "game/character/PlayerController.h"
#include "game/common/CommonScreens.h"
#include "game/common/SettingsPopup.h"
#include "game/common/SliderButton.h"
#include "game/economy/AreaSeams.h"
#include "game/economy/NextLevelAreaBehaviour.h"
#include "game/economy/UpgradeButton.h"
#include "game/economy/UpgradeController.h"
#include "game/flow/PlayerData.h"
#include "game/input/InputController.h"
#include "game/loop/GameController.h"
#include "game/loop/InGameController.h"
#include "game/loop/LevelBehaviour.h"
#include "game/screens/InGamePanel.h"
#include "game/stats/PlayerStats.h"
#include "navigation/CommonContentTypes.h"
#include "navigation/Nav.h"
#include "navigation/PanelManager.h"
#include "navigation/PopupManager.h"
#include "navigation/PopupView.h"
#include "tests/app/FreshGameData.h"
#include "tests/engine/storage/TempFolder.h"

namespace {

using Game::Scripts::Models::PlayerData;

// Bounds a run by the start of its first level, which waits on the game-management service's
// answers and so on the machine's speed: `step` sees every later frame counted from that start
// (0 on the frame the level started) and returns true to end the run. A run whose first level has
// not started within a generous wall-clock limit ends there and fails.
class FirstLevelBound {
public:
    using Step = std::function<bool(engine::World&, long long levelFrame)>;

    FirstLevelBound(nomfare::GameOptions& options, Step step,
                    std::chrono::seconds limit = std::chrono::seconds(180))
        : _state(std::make_shared<State>()) {
        _state->step = std::move(step);
        _state->limit = limit;
        options.onFrame = [state = _state](engine::World& world, long long frame) {
            state->OnFrame(world, frame);
        };
    }
    ~FirstLevelBound() { _state->Unsubscribe(); }
    FirstLevelBound(const FirstLevelBound&) = delete;
    FirstLevelBound& operator=(const FirstLevelBound&) = delete;

    bool Started() const { return _state->startFrame >= 0; }
    // The run's frame on which the first level started.
    long long StartFrame() const { return _state->startFrame; }

private:
    struct State {
        Step step;
        std::chrono::seconds limit{};
        std::chrono::steady_clock::time_point deadline;
        bool subscribed = false;
        bool started = false;
        engine::EventToken token{};
        long long startFrame = -1;

        void OnFrame(engine::World& world, long long frame) {
            if (!subscribed) {
                // The run's start drops every class-level handler, so this one goes in on its first
                // frame; the readiness gate cannot open before the service has answered.
                subscribed = true;
                deadline = std::chrono::steady_clock::now() + limit;
                token =
                    Game::Scripts::Controllers::InGameController::GameStarted.Add([this] { started = true; });
            }
            if (started && startFrame < 0)
                startFrame = frame;
            if (startFrame < 0) {
                if (std::chrono::steady_clock::now() > deadline) {
                    ADD_FAILURE() << "the first level did not start within " << limit.count() << " s";
                    world.RequestQuit();
                }
                return;
            }
            if (step && step(world, frame - startFrame))
                world.RequestQuit();
        }
        void Unsubscribe() {
            if (subscribed)
                Game::Scripts::Controllers::InGameController::GameStarted.Remove(token);
            subscribed = false;
        }
    };
    std::shared_ptr<State> _state;
};

// The whole game booted headless in simulated time (a fixed 1/60 s a frame), with a fresh data
// folder and the game-management service started in-process.
class GameBootTest : public apptest::FreshGameData<> {
protected:
    nomfare::GameOptions Options() const {
        nomfare::GameOptions options;
        options.headless = true;
        options.dataDir = data.Path().string();
        return options;
    }
    // The stored player data as the next start reads it.
    struct Stored {
        int level = 0;
        int coins = 0;
        int mouth = 0;
        int speed = 0;
        int capacity = 0;
    };
    Stored StoredPlayer() {
        engine::testing::TestWorld world{0.1};
        engine::DataFolder::Set(data.Path());
        engine::DeviceSettings::Reset();
        PlayerData::ResetStats();
        Plugins::OrvStats::PlayerStats::Initialize(PlayerData::Stats());
        const Stored stored{PlayerData::PlayerLevel(), PlayerData::CurrencyAmount(),
                            PlayerData::MouthUpgradeLevel(), PlayerData::SpeedUpgradeLevel(),
                            PlayerData::CapacityUpgradeLevel()};
        Plugins::OrvStats::PlayerStats::Reset();
        return stored;
    }
};

TEST_F(GameBootTest, WithoutInputTheFirstLevelIsLoadedAndWaits) {
    nomfare::GameOptions options = Options();
    std::string formattedPrice;
    FirstLevelBound bound(options, [&](engine::World& world, long long levelFrame) {
        if (levelFrame != 300)
            return false;
        const auto& format = Game::Scripts::Economy::AreaSeams::Of(world).FormatPrice;
        formattedPrice = format ? format(12345) : "no coin formatter";
        return true;
    });
    nomfare::GameSummary summary;
    ASSERT_EQ(nomfare::RunGame(options, &summary), 0);
    ASSERT_TRUE(bound.Started()) << "the readiness gate opened";
    EXPECT_EQ(summary.frames, bound.StartFrame() + 300) << "the level waited 300 frames";
    EXPECT_EQ(summary.levelsStarted, 1) << "the readiness gate opened and level 1 was built";
    EXPECT_EQ(summary.levelsCompleted, 0);
    EXPECT_EQ(summary.playerLevel, 1);
    EXPECT_TRUE(std::filesystem::exists(data.Path() / "gm-service.db")) << "the local service's database";
    EXPECT_EQ(formattedPrice, "12.3K") << "upgrade prices use the coin formatter";
}

TEST_F(GameBootTest, TheBotPlaysTwoWholeLevelsAndARestartFindsItsProgress) {
    nomfare::GameOptions options = Options();
    options.autoplay = true;
    options.levels = 2;
    constexpr long long kPlayFrames = 40000;  // about 11 minutes of play at most
    FirstLevelBound bound(options,
                          [](engine::World&, long long levelFrame) { return levelFrame == kPlayFrames; });
    nomfare::GameSummary summary;
    ASSERT_EQ(nomfare::RunGame(options, &summary), 0);
    ASSERT_TRUE(bound.Started());
    EXPECT_LT(summary.frames - bound.StartFrame(), kPlayFrames)
        << "stopped by the level bound, not the frame bound";
    EXPECT_EQ(summary.levelsCompleted, 2);
    EXPECT_EQ(summary.levelsStarted, 3) << "level 3 was loaded after level 2";
    EXPECT_EQ(summary.playerLevel, 3);
    ASSERT_EQ(summary.levelSeconds.size(), 2u);
    EXPECT_GT(summary.coinsSpent, 0) << "upgrades were bought";
    EXPECT_GT(summary.mouthLevel, 1) << "a bigger mouth was needed for the second level's food";
    EXPECT_EQ(summary.coinsEarned - summary.coinsSpent, summary.coins)
        << "a fresh player starts with no coins";

    const Stored stored = StoredPlayer();
    EXPECT_EQ(stored.level, 3);
    EXPECT_EQ(stored.coins, summary.coins);
    EXPECT_EQ(stored.mouth, summary.mouthLevel);
    EXPECT_EQ(stored.speed, summary.speedLevel);
    EXPECT_EQ(stored.capacity, summary.capacityLevel);

    // The next start carries on from there.
    nomfare::GameOptions again = Options();
    FirstLevelBound restartBound(again,
                                 [](engine::World&, long long levelFrame) { return levelFrame == 60; });
    nomfare::GameSummary restarted;
    ASSERT_EQ(nomfare::RunGame(again, &restarted), 0);
    ASSERT_TRUE(restartBound.Started());
    EXPECT_EQ(restarted.levelsStarted, 1);
    EXPECT_EQ(restarted.playerLevel, 3);
    EXPECT_EQ(restarted.coins, summary.coins);
    EXPECT_EQ(restarted.mouthLevel, summary.mouthLevel);
    EXPECT_EQ(restarted.speedLevel, summary.speedLevel);
    EXPECT_EQ(restarted.capacityLevel, summary.capacityLevel);
    EXPECT_EQ(restarted.coinsEarned + restarted.coinsSpent, 0);
}

// Jumping to a level gives the mouth a player arriving there has (every kind of its food but the
// biggest fits), so the jump leaves something to eat, and the speed and capacity of one who played
// the levels before; bigger stored upgrades are kept.
TEST_F(GameBootTest, JumpingToALevelGivesTheUpgradesOfAPlayerArrivingThere) {
    struct Case {
        int level;
        int mouth;
        int speedAndCapacity;
    };
    // Run one after another on one profile: 13 is level 1 again (its mouth would be 1), the last
    // jump back keeps everything.
    const Case cases[] = {{1, 1, 1}, {2, 2, 1}, {3, 4, 2}, {9, 5, 7}, {13, 5, 10}, {2, 5, 10}};
    for (const Case& c : cases) {
        nomfare::GameOptions options = Options();
        options.startLevel = c.level;
        options.frames = 60;
        nomfare::GameSummary summary;
        ASSERT_EQ(nomfare::RunGame(options, &summary), 0);
        EXPECT_EQ(summary.playerLevel, c.level);
        EXPECT_EQ(summary.mouthLevel, c.mouth) << "jump to level " << c.level;
        EXPECT_EQ(summary.speedLevel, c.speedAndCapacity) << "jump to level " << c.level;
        EXPECT_EQ(summary.capacityLevel, c.speedAndCapacity) << "jump to level " << c.level;
        const Stored stored = StoredPlayer();
        EXPECT_EQ(stored.mouth, c.mouth) << "jump to level " << c.level;
        EXPECT_EQ(stored.speed, c.speedAndCapacity) << "jump to level " << c.level;
        EXPECT_EQ(stored.capacity, c.speedAndCapacity) << "jump to level " << c.level;
    }
}

// A run leaves none of its handlers on the class-level events, so a later run in the same process
// hears nothing of it.
TEST_F(GameBootTest, ARunLeavesNoHandlerOnTheClassLevelEvents) {
    using Game::Scripts::Behaviours::LevelBehaviour;
    using Game::Scripts::Controllers::GameController;
    using Game::Scripts::Economy::NextLevelAreaBehaviour;
    using Game::Scripts::Economy::UpgradeController;
    using Game::Scripts::Helpers::InputController;
    struct Case {
        const char* name;
        std::function<bool()> subscribed;
    };
    const Case cases[] = {
        {"LevelBehaviour.Completed", [] { return LevelBehaviour::Completed.HasSubscribers(); }},
        {"GameController.InsufficientFundOccured",
         [] { return GameController::InsufficientFundOccured.HasSubscribers(); }},
        {"InputController.PointerDown", [] { return InputController::PointerDown.HasSubscribers(); }},
        {"UpgradeController.SpeedUpgraded", [] { return UpgradeController::SpeedUpgraded.HasSubscribers(); }},
        {"NextLevelAreaBehaviour.OnNextLevelEntered",
         [] { return NextLevelAreaBehaviour::OnNextLevelEntered.HasSubscribers(); }},
    };
    nomfare::GameOptions options = Options();
    options.frames = 30;
    std::vector<std::string> heardDuringRun;
    options.onFrame = [&](engine::World&, long long frame) {
        if (frame == 30)
            for (const Case& c : cases)
                if (c.subscribed())
                    heardDuringRun.push_back(c.name);
    };
    ASSERT_EQ(nomfare::RunGame(options, nullptr), 0);
    EXPECT_EQ(heardDuringRun.size(), std::size(cases)) << "the scene listens to each of them while it runs";
    for (const Case& c : cases)
        EXPECT_FALSE(c.subscribed()) << c.name;
}

// Runs in one process with different data folders share nothing: the second starts a fresh player.
TEST_F(GameBootTest, ARunWithAnotherDataFolderStartsAFreshPlayer) {
    nomfare::GameOptions first = Options();
    first.startLevel = 3;
    first.frames = 30;
    nomfare::GameSummary played;
    ASSERT_EQ(nomfare::RunGame(first, &played), 0);
    ASSERT_EQ(played.mouthLevel, 4);

    engine::testing::TempFolder other;
    nomfare::GameOptions second = Options();
    second.dataDir = other.Path().string();
    second.frames = 30;
    nomfare::GameSummary fresh;
    ASSERT_EQ(nomfare::RunGame(second, &fresh), 0);
    EXPECT_EQ(fresh.playerLevel, 1);
    EXPECT_EQ(fresh.mouthLevel, 1);
    EXPECT_EQ(fresh.coins, 0);
}

// A bot run is played again exactly from its seed: the same frames, the same level times and the
// same coins, however fast the machine and the service answer.
TEST_F(GameBootTest, TheSameSeedPlaysTheSameRunAgain) {
    struct Run {
        long long startFrame = -1;
        nomfare::GameSummary summary;
    };
    auto play = [this](const std::string& dataDir) {
        nomfare::GameOptions options = Options();
        options.dataDir = dataDir;
        options.autoplay = true;
        options.levels = 1;
        options.seed = 20261225u;
        constexpr long long kPlayFrames = 20000;
        FirstLevelBound bound(options,
                              [](engine::World&, long long levelFrame) { return levelFrame == kPlayFrames; });
        Run run;
        EXPECT_EQ(nomfare::RunGame(options, &run.summary), 0);
        run.startFrame = bound.StartFrame();
        return run;
    };
    const Run first = play(data.Path().string());
    engine::testing::TempFolder other;
    const Run second = play(other.Path().string());
    ASSERT_EQ(first.summary.levelsCompleted, 1);
    EXPECT_EQ(second.startFrame, first.startFrame) << "the service's answers took no game time";
    EXPECT_EQ(second.summary.frames, first.summary.frames);
    EXPECT_EQ(second.summary.levelSeconds, first.summary.levelSeconds);
    EXPECT_EQ(second.summary.coinsEarned, first.summary.coinsEarned);
    EXPECT_EQ(second.summary.coinsSpent, first.summary.coinsSpent);
    EXPECT_EQ(second.summary.coins, first.summary.coins);
    EXPECT_EQ(second.summary.mouthLevel, first.summary.mouthLevel);
    EXPECT_EQ(second.summary.speedLevel, first.summary.speedLevel);
    EXPECT_EQ(second.summary.capacityLevel, first.summary.capacityLevel);
}

// When the level ends, the character hears it too: it stops taking input behind the level-end
// screen.
TEST_F(GameBootTest, TheEndOfALevelTurnsThePlayersInputOff) {
    using Protokit::Game::Scripts::Controllers::PlayerController;
    nomfare::GameOptions options = Options();
    engine::Ref<PlayerController> player;
    bool enabledWhilePlaying = false;
    bool enabledAfterEnd = true;
    FirstLevelBound bound(options, [&](engine::World& world, long long frame) {
        if (frame == 340) {
            auto found = world.FindObjectsOfType<PlayerController>();
            EXPECT_EQ(found.size(), 1u);
            if (found.size() != 1u)
                return true;
            player = found.front();
            enabledWhilePlaying = player->InputEnabled();
            Game::Scripts::Controllers::InGameController::Instance()->CurrentLevel->Complete(true, 0);
        } else if (frame == 350 && player) {
            enabledAfterEnd = player->InputEnabled();
        }
        return frame == 360;
    });
    ASSERT_EQ(nomfare::RunGame(options, nullptr), 0);
    ASSERT_TRUE(bound.Started());
    EXPECT_TRUE(enabledWhilePlaying);
    EXPECT_FALSE(enabledAfterEnd);
}

// The walk out through the next-level area leaves the play field: the level's invisible bounds go
// off, so the body follows the head instead of staying behind them.
TEST_F(GameBootTest, TheWalkOutTurnsTheLevelsBoundsOff) {
    using Protokit::Game::Scripts::Controllers::PlayerController;
    nomfare::GameOptions options = Options();
    engine::Ref<engine::GameObject> bounds;
    bool activeWhilePlaying = false;
    bool activeDuringWalk = true;
    bool sawBounds = false;
    std::size_t walls = 0;
    FirstLevelBound bound(options, [&](engine::World& world, long long frame) {
        if (frame == 342 && bounds)
            activeDuringWalk = bounds->ActiveSelf();
        if (frame != 340)
            return frame == 345;
        auto found = world.FindObjectsOfType<PlayerController>();
        EXPECT_EQ(found.size(), 1u);
        if (found.size() != 1u || !found.front()->_bounds)
            return true;
        bounds = found.front()->_bounds;
        sawBounds = true;
        activeWhilePlaying = bounds->ActiveInHierarchy();
        walls = bounds->GetTransform()->ChildCount();
        Game::Scripts::Character::CharacterSeams::Of(world).NextLevelEntered.Raise();
        return false;
    });
    ASSERT_EQ(nomfare::RunGame(options, nullptr), 0);
    ASSERT_TRUE(bound.Started());
    ASSERT_TRUE(sawBounds);
    EXPECT_TRUE(activeWhilePlaying);
    EXPECT_EQ(walls, 4u) << "north, south, east and west";
    EXPECT_FALSE(activeDuringWalk) << "turned off for the walk";
}

// A popup opened during play sits over the one shared backdrop, which the backdrop manager puts
// first in the popup layer and hides again when the popup has closed; the popup's own backdrop
// draws nothing, so the screen is dimmed once.
TEST_F(GameBootTest, PopupsShareOneBackdropThatFollowsThem) {
    using Game::TavloTemplates::UI::Common::Scripts::Views::CommonScreens;
    nomfare::GameOptions options = Options();
    bool shownUnderPopup = false;
    bool hiddenAfterClose = false;
    float popupOwnAlpha = -1;
    FirstLevelBound bound(options, [&](engine::World& world, long long frame) {
        engine::GameObject* layer = world.Find("Popups");
        EXPECT_NE(layer, nullptr);
        if (!layer)
            return true;
        engine::Transform* backdrop =
            layer->GetTransform()->ChildCount() > 0 ? layer->GetTransform()->GetChild(0) : nullptr;
        if (frame == 340) {
            EXPECT_NE(TavloNavigation::Nav::Popup(), nullptr);
            if (!TavloNavigation::Nav::Popup())
                return true;
            EXPECT_NE(TavloNavigation::Nav::Popup()->Open(CommonScreens::SettingsPopupType), nullptr);
        } else if (frame == 400) {
            shownUnderPopup = backdrop && backdrop->GetGameObject()->Name() == "Backdrop" &&
                              backdrop->GetGameObject()->ActiveInHierarchy();
            for (auto* view : world.FindObjectsOfType<TavloNavigation::PopupView>())
                if (view->ContentType == CommonScreens::SettingsPopupType)
                    if (engine::Transform* own = view->GetTransform()->Find("Backdrop"))
                        popupOwnAlpha = own->GetGameObject()->GetComponent<engine::ui::Image>()->GetColor().a;
            TavloNavigation::Nav::Popup()->Close();
        } else if (frame == 580) {
            engine::GameObject* shared = nullptr;
            for (std::size_t i = 0; i < layer->GetTransform()->ChildCount(); ++i)
                if (layer->GetTransform()->GetChild(i)->GetGameObject()->Name() == "Backdrop")
                    shared = layer->GetTransform()->GetChild(i)->GetGameObject();
            hiddenAfterClose = shared && !shared->ActiveSelf();
        }
        return frame == 640;
    });
    ASSERT_EQ(nomfare::RunGame(options, nullptr), 0);
    ASSERT_TRUE(bound.Started());
    EXPECT_TRUE(shownUnderPopup);
    EXPECT_EQ(popupOwnAlpha, 0.0f);
    EXPECT_TRUE(hiddenAfterClose);
}

// The HUD's settings button opens the settings popup; what its switches are set to is stored in the
// data folder, so the next start of the game there is silent, does not vibrate and shows the
// switches off. The back button then leads from the level to the main menu.
TEST_F(GameBootTest, SettingsChosenInTheHudSurviveARestartAndBackOpensTheMainMenu) {
    using Game::TavloTemplates::UI::Common::Scripts::Views::CommonScreens;
    using Game::TavloTemplates::UI::Common::Scripts::Views::SettingsPopup;
    auto settingsPopup = [](engine::World& world) -> SettingsPopup* {
        for (auto* view : world.FindObjectsOfType<SettingsPopup>(true))
            return view;
        return nullptr;
    };
    auto pressSettingsButton = [](engine::World& world) {
        auto* hud = world.FindObjectOfType<Game::Scripts::UI::InGamePanel>();
        EXPECT_NE(hud, nullptr);
        EXPECT_NE(hud ? hud->_settingsButton : nullptr, nullptr);
        if (hud && hud->_settingsButton)
            hud->_settingsButton->Press();
    };

    nomfare::GameOptions first = Options();
    bool opened = false;
    FirstLevelBound firstBound(first, [&](engine::World& world, long long frame) {
        if (frame == 30) {
            pressSettingsButton(world);
        } else if (frame == 90) {
            auto* active = TavloNavigation::Nav::Popup()->ActivePopupView();
            opened = active && active->ContentType == CommonScreens::SettingsPopupType;
            if (SettingsPopup* popup = settingsPopup(world)) {
                popup->_audioButton->SwitchState();
                popup->_vibrationButton->SwitchState();
            }
        }
        return frame == 120;
    });
    ASSERT_EQ(nomfare::RunGame(first, nullptr), 0);
    ASSERT_TRUE(firstBound.Started());
    EXPECT_TRUE(opened);

    nomfare::GameOptions second = Options();
    bool soundStored = true, vibrationStored = true, switchesOff = false, menuOpened = false;
    float volume = -1;
    FirstLevelBound secondBound(second, [&](engine::World& world, long long frame) {
        if (frame == 1) {
            soundStored = PlayerData::SoundEnabled();
            vibrationStored = PlayerData::Vibration();
            volume = engine::audio::AudioListener::Volume();
        } else if (frame == 30) {
            pressSettingsButton(world);
        } else if (frame == 90) {
            if (SettingsPopup* popup = settingsPopup(world))
                switchesOff = !popup->_audioButton->IsEnabled() && !popup->_vibrationButton->IsEnabled();
            // The back key closes the popup and leaves the level for the main menu.
            world.Service<engine::Input>().KeyDown(engine::kBackKey);
            world.Service<engine::Input>().KeyUp(engine::kBackKey);
        } else if (frame == 150) {
            menuOpened = TavloNavigation::Nav::Panel()->CompareActiveContentType(
                             TavloNavigation::CommonContentTypes::MainMenuPanel) &&
                         !TavloNavigation::Nav::Popup()->ActivePopupView();
        }
        return frame == 151;
    });
    ASSERT_EQ(nomfare::RunGame(second, nullptr), 0);
    ASSERT_TRUE(secondBound.Started());
    EXPECT_FALSE(soundStored);
    EXPECT_FALSE(vibrationStored);
    EXPECT_FLOAT_EQ(volume, 0.0f);
    EXPECT_TRUE(switchesOff);
    EXPECT_TRUE(menuOpened);
}

TEST(FrameTimeStatsTest, MedianAndNearestRankPercentile) {
    std::vector<double> hundred;
    for (int i = 1; i <= 100; ++i)
        hundred.push_back(i);
    std::vector<double> twoHundred;
    for (int i = 200; i >= 1; --i)
        twoHundred.push_back(i);
    struct Case {
        std::vector<double> values;
        double median;
        double p99;
    };
    const Case cases[] = {
        {{}, 0, 0}, {{3}, 3, 3}, {{4, 1, 3, 2}, 2.5, 4}, {hundred, 50.5, 99}, {twoHundred, 100.5, 198},
    };
    for (const Case& c : cases) {
        const nomfare::FrameTimeStats stats = nomfare::SummarizeFrameTimes(c.values);
        EXPECT_DOUBLE_EQ(stats.median, c.median) << c.values.size() << " values";
        EXPECT_DOUBLE_EQ(stats.p99, c.p99) << c.values.size() << " values";
    }
}

}  // namespace
