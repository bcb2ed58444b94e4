#pragma once
// A test world with a fresh stat store and a portrait UI canvas, for the game's screens.

#include <string>

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/platform/Screen.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiObjects.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/PlayerData.h"
#include "game/screens/InfoPanel.h"
#include "game/screens/ProgressBar.h"
#include "game/screens/ScreenSeams.h"
#include "tests/game/stats/StatStoreFixture.h"

namespace screens_testing {

class ScreenFixture : public game_testing::StatStoreFixture {
protected:
    void SetUp() override {
        StatStoreFixture::SetUp();
        Game::Scripts::Models::PlayerData::ResetStats();
        Plugins::OrvStats::PlayerStats::Initialize(Game::Scripts::Models::PlayerData::Stats());
        engine::Random::InitState(11);
        engine::Screen::Current().SetResolution(1080, 1920, false);
        engine::ui::UiSystem::Current().SetScreen(1080, 1920, 160);
        canvas = engine::ui::CreateCanvas("Canvas");
    }
    void TearDown() override { StatStoreFixture::TearDown(); }

    // Builds a screen tree the way a prefab does: under an inactive root, woken once complete.
    template <typename F>
    engine::GameObject* Build(const std::string& name, F builder) {
        engine::GameObject* root = engine::GameObject::Create(name, canvas->GetTransform());
        root->SetActive(false);
        builder(*root);
        root->SetActive(true);
        return root;
    }

    engine::GameObject* canvas = nullptr;
};

}  // namespace screens_testing
