// Renders the game's screens offscreen and writes one PNG per screen into the given folder:
// screens-snapshot <folder> [<width>x<height> [<top>,<bottom>]], the last two a phone's size and
// the pixels its notch and home bar cover (720x1280 and nothing covered by default). The stored
// settings live in a fresh folder under it.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiBridge.h"
#include "engine/storage/DataFolder.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiObjects.h"
#include "game/economy/UpgradeButton.h"
#include "game/economy/UpgradeButtonsView.h"
#include "game/flow/PlayerData.h"
#include "game/screens/GameOverPanel.h"
#include "game/screens/InGamePanel.h"
#include "game/screens/InfoPanel.h"
#include "game/screens/LoadingPanel.h"
#include "game/screens/ProgressBar.h"
#include "game/screens/ScreenPrefabs.h"
#include "game/screens/UiNotification.h"
#include "game/stats/PlayerStats.h"

using namespace Game::Scripts::UI;
using Game::Scripts::Models::PlayerData;

// Takes all pictures from one world in turn, removing each group of screens before the next is
// built, while stored values such as currency and level carry over. Returns 2 for bad arguments, 1
// when no window can be made and 0 at the end.
int main(int argc, char** argv) {
    if (argc < 2) {
        engine::Log::Error("usage: screens-snapshot <folder>");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out / "data");
    // Comes before the first use of PlayerData, so that the stats set up below find this folder
    // already in place.
    engine::DataFolder::Set((out / "data").string());

    engine::WindowOptions options;
    options.width = 720;
    options.height = 1280;
    engine::ScreenInsets insets;
    // Both numbers have to parse: 1080x2340 gives two, while 1080 alone gives one and is refused.
    // Without the argument the defaults above stand.
    if (argc > 2 && std::sscanf(argv[2], "%dx%d", &options.width, &options.height) != 2) {
        engine::Log::Error("screens-snapshot: the size reads <width>x<height>");
        return 2;
    }
    if (argc > 3 && std::sscanf(argv[3], "%d,%d", &insets.top, &insets.bottom) != 2) {
        engine::Log::Error("screens-snapshot: the insets read <top>,<bottom>");
        return 2;
    }
    options.offscreen = true;
    std::string error;
    auto window = engine::Window::Create(options, &error);
    if (!window) {
        engine::Log::Error("screens-snapshot: " + error);
        return 1;
    }
    engine::World world;
    // The platform and the renderer are given the world and the window, so they are declared after
    // both and, as locals, are destroyed before them.
    engine::Platform platform(world, window.get());
    engine::Renderer renderer(world, *window);
    engine::UiBridge::Install(world);
    // Set before the canvas and the screens are built, so that they meet the final safe area from
    // the start.
    world.Service<engine::Screen>().SetSafeAreaInsets(insets);

    // The reset has to come before the amounts below, which it would otherwise wipe out again.
    PlayerData::ResetStats();
    Plugins::OrvStats::PlayerStats::Initialize(PlayerData::Stats());
    PlayerData::SetCurrencyAmount(12345);
    PlayerData::SetPlayerLevel(4);

    engine::GameObject* canvas = engine::ui::CreateCanvas("Canvas");
    auto* scaler = canvas->GetComponent<engine::ui::Canvas>();
    scaler->SetScaleMode(engine::ui::Canvas::ScaleMode::ScaleWithScreenSize);
    // 720 / 1080 and 1280 / 1920 are both 2/3, so the default size has the same shape as the
    // reference. The match mode matters for sizes of another shape.
    scaler->SetReferenceResolution({1080, 1920});
    scaler->SetScreenMatch(engine::ui::Canvas::ScreenMatch::Expand);
    // A sky-coloured backdrop standing in for the level behind the HUD.
    engine::GameObject* backdrop = engine::ui::CreateUiObject("Backdrop", canvas);
    engine::ui::Rt(backdrop)->Stretch();
    backdrop->AddComponent<engine::ui::Image>()->SetColor(engine::Color::FromHex("7FC8F8"));

    // The root stays inactive while its parts are added, so that no component wakes before the
    // tree is whole.
    auto build = [&](const char* name, auto builder) {
        engine::GameObject* root = engine::GameObject::Create(name, canvas->GetTransform());
        root->SetActive(false);
        builder(*root);
        root->SetActive(true);
        return root;
    };
    // Advances in whole frames of 1/30 s: run(0.5) takes about 15 of them and run(0.0) takes none,
    // which the advert layout below relies on.
    auto run = [&](double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 30.0)
            world.Step(1.0 / 30.0);
    };
    // The request goes in before the step, so that the stepped frame is the one written. Each shot
    // therefore also moves the animations on by 1/30 s.
    auto shot = [&](const std::string& file) {
        renderer.RequestScreenshot((out / file).string());
        world.Step(1.0 / 30.0);
        engine::Log::Info("wrote " + (out / file).string());
    };

    engine::GameObject* loading =
        build("LoadingPanel", [](engine::GameObject& r) { ScreenPrefabs::BuildLoadingPanel(r); });
    run(0.2);
    shot("loading.png");
    engine::GameObject::Destroy(loading);

    engine::GameObject* hud =
        build("InGamePanel", [](engine::GameObject& r) { ScreenPrefabs::BuildInGamePanel(r); });
    TavloNavigation::Models::PanelParamsPtr hudParams =
        std::make_shared<TavloNavigation::Models::PanelParams>("InGamePanel");
    hud->GetComponent<InGamePanel>()->Open(hudParams);
    run(0.1);
    ProgressBar::SetProgress(0.62f);
    InfoPanel::SetInfoPanel(InfoType::CapacityFull);
    // Show is a static call that names no object, so the HUD's own notification is made the
    // instance first. The search includes inactive children.
    UiNotification::SetInstance(hud->GetComponentInChildren<UiNotification>(true));
    UiNotification::Show("I'm Full", false);
    run(0.6);
    shot("hud.png");
    // The upgrade row as the upgrade area shows it: one affordable, one too dear, one at the top.
    Game::Scripts::Economy::UpgradeButtonsView::Build(hud);
    // The three levels are stored before the buttons are initialised below, so that Initialize
    // already finds them.
    PlayerData::SetMouthUpgradeLevel(3);
    PlayerData::SetSpeedUpgradeLevel(4);
    PlayerData::SetCapacityUpgradeLevel(20);
    int card = 0;
    for (auto* button : hud->GetComponentsInChildren<Game::Scripts::Economy::UpgradeButton>(true)) {
        button->GetGameObject()->SetActive(true);
        button->Initialize();
        // Card 0 gets a price of 35 and card 1 one of 12.3K, while card 2 keeps whatever
        // Initialize gave it. Only card 0 is left interactable.
        if (card < 2)  // no price rule in this scene
            button->SetUpgradePriceText(card == 0 ? "35" : "12.3K");
        button->ToggleButtonInteractable(card == 0);
        ++card;
    }
    run(2.5);
    InfoPanel::SetInfoPanel(InfoType::NextLevelUnlocked);
    UiNotification::Show("It's so big!!", true);
    run(0.6);
    shot("hud_upgrades.png");
    engine::GameObject::Destroy(hud);

    // Layout 0 shows the leaderboard without the advert, layout 1 the advert without the
    // leaderboard. The same flag also picks the waits and file names.
    for (int layout = 0; layout < 2; ++layout) {
        const bool ads = layout == 1;
        engine::GameObject* end = build("GameOverPanel", [ads](engine::GameObject& r) {
            ScreenPrefabs::BuildGameOverPanel(r, ads, !ads);
        });
        run(0.1);
        // The panel has been awake for a moment and is then switched off, so that Open starts from
        // a hidden panel whose parts have already woken.
        end->SetActive(false);
        TavloNavigation::Models::PanelParamsPtr params =
            std::make_shared<GameOverPanelParams>(true, 150, nullptr);
        end->GetComponent<GameOverPanel>()->Open(params);
        run(0.2);
        shot(ads ? "level_end_advert_drop.png" : "level_end_drop.png");
        // Counting the frame each shot adds, the leaderboard layout is captured about 0.23, 0.77,
        // 1.4 and 3.43 s after Open, and the advert layout about 0.23, 1.07 and 3.6 s after it.
        // Changing one wait shifts every later picture of that layout.
        run(ads ? 0.8 : 0.5);
        if (!ads)
            shot("level_end_climb_start.png");
        run(ads ? 0.0 : 0.6);
        shot(ads ? "level_end_advert.png" : "level_end_climb.png");
        run(ads ? 2.5 : 2.0);
        shot(ads ? "level_end_advert_later.png" : "level_end_leaderboard.png");
        if (!ads) {
            // The claim button is locked while the climb plays, so the press waits until nearly 4
            // s after Open. The three pictures then follow about 0.53, 1.07 and 2.1 s after the
            // press.
            run(0.5);
            end->GetComponent<GameOverPanel>()->ClaimButton()->Press();
            run(0.5);
            shot("level_end_scatter.png");
            run(0.5);
            shot("level_end_coins.png");
            run(1.0);
            shot("level_end_paid.png");
        }
        engine::GameObject::Destroy(end);
        // Lets a frame pass after the removal, before another panel of the same name is built.
        world.Step(1.0 / 30.0);
    }
    // A lost level with the emoji.
    engine::GameObject* lost = build(
        "GameOverPanel", [](engine::GameObject& r) { ScreenPrefabs::BuildGameOverPanel(r, false, false); });
    run(0.1);
    lost->SetActive(false);
    TavloNavigation::Models::PanelParamsPtr lostParams =
        std::make_shared<GameOverPanelParams>(false, 120, nullptr);
    lost->GetComponent<GameOverPanel>()->Open(lostParams);
    // One picture is enough here: with neither advert nor leaderboard in the panel, 1.5 s is the
    // only wait.
    run(1.5);
    shot("level_end_lost.png");
    engine::GameObject::Destroy(lost);
    world.Step(1.0 / 30.0);
    // The cover over a level swap, half faded in over the HUD and then opaque.
    engine::GameObject* hudBehind =
        build("InGamePanel", [](engine::GameObject& r) { ScreenPrefabs::BuildInGamePanel(r); });
    engine::GameObject* cover = engine::ui::CreateUiObject("Crossfade", canvas);
    engine::ui::Rt(cover)->Stretch();
    ScreenPrefabs::BuildCover(*cover);
    // The image is looked up after BuildCover and used without a check, so BuildCover has to leave
    // one on the cover object itself.
    auto* coverImage = cover->GetComponent<engine::ui::Image>();
    coverImage->SetColor(engine::Color::White().WithAlpha(0.5f));
    run(0.1);
    shot("cover_half.png");
    coverImage->SetColor(engine::Color::White());
    run(0.1);
    shot("cover.png");
    engine::GameObject::Destroy(cover);
    engine::GameObject::Destroy(hudBehind);
    world.Step(1.0 / 30.0);
    // Called while the world, the window and the renderer still exist; they go when main returns.
    Plugins::OrvStats::PlayerStats::Reset();
    return 0;
}
