/*
 * Tests the smaller parts of the screens: the wave of the loading dots, the life of the praise
 * word, the slide of the coin bar and the registered prefabs. The parts are built on the fixture's
 * canvas and driven by moving the world's clock, scaled or real, by set amounts. The checks fall
 * between the phases of an animation, so a duration that changes much shows up as a wrong state.
 */
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "engine/content/Prefab.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiObjects.h"
#include "game/screens/CurrencyElement.h"
#include "game/screens/GameOverPanel.h"
#include "game/screens/InGamePanel.h"
#include "game/screens/LoadingIndicator.h"
#include "game/screens/LoadingPanel.h"
#include "game/screens/ScreenPrefabs.h"
#include "game/screens/SuccessWordsElement.h"
#include "tests/game/screens/ScreenFixture.h"

namespace {

using namespace Game::Scripts::UI;

class ScreenPiecesTest : public screens_testing::ScreenFixture {};

TEST_F(ScreenPiecesTest, LoadingDotsSwellInTurnOnRealTime) {
    // Dot i peaks a quarter period after its start, i / (count + 1) of a period after the one before.
    const float period = LoadingIndicator::WavePeriod;
    for (int i = 0; i < 3; ++i) {
        // For three dots the peaks come at 0.25, 0.5 and 0.75 of the period.
        const float peak = period * (0.25f + i / 4.0f);
        EXPECT_NEAR(LoadingIndicator::DotScale(i, 3, peak), 1.0f, 1e-4f) << i;
        for (int other = 0; other < 3; ++other) {
            if (other != i) {
                EXPECT_LT(LoadingIndicator::DotScale(other, 3, peak), 0.95f) << i << " " << other;
            }
        }
    }
    // Three periods show that the scale keeps between RestScale and 1 on repeated passes too; the
    // 1e-5 absorbs float error.
    for (float t = 0; t < 3 * period; t += 0.05f)
        for (int i = 0; i < 3; ++i) {
            const float scale = LoadingIndicator::DotScale(i, 3, t);
            EXPECT_GE(scale, LoadingIndicator::RestScale - 1e-5f);
            EXPECT_LE(scale, 1.0f + 1e-5f);
        }

    // The loading screen's dots move while the game clock stands still.
    engine::GameObject* root =
        Build("LoadingPanel", [](engine::GameObject& r) { ScreenPrefabs::BuildLoadingPanel(r); });
    auto* indicator = root->GetComponentInChildren<LoadingIndicator>();
    ASSERT_NE(indicator, nullptr);
    ASSERT_EQ(indicator->_dots.size(), 3u);
    // With the scale at 0 only real time moves on, so a dot that changes must be driven by it. The
    // asserts that can leave the test early come before this line, so they cannot leave the clock
    // stopped.
    engine::Time::SetTimeScale(0);
    world.Step(1, period * 0.25);
    const float first = indicator->_dots[0]->LocalScale().x;
    world.Step(1, period * 0.25);
    engine::Time::SetTimeScale(1);
    EXPECT_NE(indicator->_dots[0]->LocalScale().x, first);
}

TEST_F(ScreenPiecesTest, PraiseWordPopsStaysAndShrinksAway) {
    engine::GameObject* holder = engine::ui::CreateUiObject("Praise", canvas);
    engine::GameObject* wordObject = engine::ui::CreateUiObject("Word", holder);
    auto* word = wordObject->AddComponent<engine::ui::Text>();
    auto* praise = holder->AddComponent<SuccessWordsElement>();
    // The word is handed over before the first step, by the end of which it has to be hidden.
    praise->_successWord = word;
    world.Step();
    EXPECT_FALSE(wordObject->ActiveSelf());

    int started = 0, completed = 0;
    praise->ShootRandomWord([&] { ++started; }, [&] { ++completed; });
    EXPECT_TRUE(wordObject->ActiveSelf());
    EXPECT_NE(std::find(praise->_successWords.begin(), praise->_successWords.end(), word->GetText()),
              praise->_successWords.end());
    // The advances add up to 0.6, 1.6 and 2.2 s: the word has popped in, still stands, and is
    // gone. The last one, to 3.2 s, shows that completion is not reported twice.
    world.AdvanceScaled(0.6);
    EXPECT_EQ(started, 1);
    EXPECT_NEAR(word->GetTransform()->LocalScale().x, 1.0f, 1e-3f);
    world.AdvanceScaled(1.0);
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(wordObject->ActiveSelf());
    world.AdvanceScaled(0.6);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(wordObject->ActiveSelf());
    world.AdvanceScaled(1.0);
    EXPECT_EQ(completed, 1);
}

TEST_F(ScreenPiecesTest, CoinBarSlidesOnceToEachSideAndSettlesOnItsPlace) {
    engine::GameObject* hud =
        Build("InGamePanel", [](engine::GameObject& r) { ScreenPrefabs::BuildInGamePanel(r); });
    world.Step();
    auto* counter = hud->GetComponentInChildren<CurrencyElement>(true);
    counter->TweenLeftCoinView();
    // The side is recorded at once, before any time has passed for the slide.
    EXPECT_EQ(counter->GetCoinBarPos(), CoinBarPos::CoinBarLeft);
    world.AdvanceRealtime(1.0);
    // The slide ends on this parent's world position. The copy is used again below to show that
    // the repeated request leaves the bar in place.
    const glm::vec3 left = counter->_tweenLeftParent->Position();
    EXPECT_NEAR(glm::distance(counter->_coinContainer->Position(), left), 0.0f, 1e-3f);
    // A second request for the same side does nothing.
    counter->TweenLeftCoinView();
    world.AdvanceRealtime(1.0);
    EXPECT_NEAR(glm::distance(counter->_coinContainer->Position(), left), 0.0f, 1e-3f);
    counter->TweenRightCoinView();
    EXPECT_EQ(counter->GetCoinBarPos(), CoinBarPos::CoinBarRight);
    world.AdvanceRealtime(1.0);
    EXPECT_NEAR(glm::distance(counter->_coinContainer->Position(), counter->_tweenRightParent->Position()),
                0.0f, 1e-3f);
}

TEST_F(ScreenPiecesTest, RegisteredPrefabsBuildIndependentPanels) {
    ScreenPrefabs::Register();
    const engine::Prefab* prefab = engine::Resources::Load(ScreenPrefabs::GameOverPanelPath);
    ASSERT_NE(prefab, nullptr);
    // Two copies of one prefab must not share parts: each panel has to find its own table, or one
    // panel would drive the other's rows.
    engine::GameObject* first = prefab->Instantiate(canvas->GetTransform());
    engine::GameObject* second = prefab->Instantiate(canvas->GetTransform());
    auto* a = first->GetComponent<GameOverPanel>();
    auto* b = second->GetComponent<GameOverPanel>();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a->LeaderboardTableElement(), b->LeaderboardTableElement());
    EXPECT_TRUE(a->_isLeaderboardActive);
    EXPECT_NE(
        engine::Resources::Load(ScreenPrefabs::InGamePanelPath)->Instantiate()->GetComponent<InGamePanel>(),
        nullptr);
    EXPECT_NE(
        engine::Resources::Load(ScreenPrefabs::LoadingPanelPath)->Instantiate()->GetComponent<LoadingPanel>(),
        nullptr);
    // The registry is reached through static calls and not through the fixture, so the paths are
    // taken out again before other tests run.
    for (const char* path :
         {ScreenPrefabs::GameOverPanelPath, ScreenPrefabs::InGamePanelPath, ScreenPrefabs::LoadingPanelPath})
        engine::Resources::Unregister(path);
}

}  // namespace
