/*
 * Builds the persistent scene a run plays in: cameras, touch input, screens, popups, hints,
 * sounds, the client and the controllers that run the levels. BuildGameScene is the one function
 * visible outside and calls the helpers above it in a fixed order: player data and prefab
 * templates first, then the objects that use them, then the callbacks and client listeners, and
 * the level controllers last. Parts that do not call each other directly are joined through
 * class-level events, the seams kept per world, and Nav. Several objects are created inactive,
 * given their components and settings, and only then activated, so code that runs on enabling
 * finds them complete.
 */
#include "app/nomfare/GameScene.h"

#include <cmath>

#include <algorithm>
#include <memory>

#include "analytics/TavAnalyticsController.h"
#include "analytics/TavFacebookController.h"
#include "analytics/TavGMAppsFlyerController.h"
#include "app/nomfare/ClientWiring.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/debug/DebugPanel.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderScene.h"
#include "engine/render/UiBridge.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiObjects.h"
#include "game/character/CharacterPrefabs.h"
#include "game/character/CharacterSeams.h"
#include "game/character/HeadBehaviour.h"
#include "game/character/PlayerController.h"
#include "game/character/wiring/CharacterWiring.h"
#include "game/common/BackButton.h"
#include "game/common/CommonScreens.h"
#include "game/common/CommonUiController.h"
#include "game/common/sounds/GameHapticsController.h"
#include "game/common/sounds/GameSoundsController.h"
#include "game/economy/AreaPrefabs.h"
#include "game/economy/AreaSeams.h"
#include "game/economy/EconomyController.h"
#include "game/economy/UpgradeButton.h"
#include "game/economy/UpgradeButtonsView.h"
#include "game/economy/UpgradeController.h"
#include "game/flow/PlayerData.h"
#include "game/input/CameraController.h"
#include "game/input/FakeCursor.h"
#include "game/input/HandHints.h"
#include "game/input/InputController.h"
#include "game/input/TutorialController.h"
#include "game/loop/ConfettiBehaviour.h"
#include "game/loop/CrossfadeBehaviour.h"
#include "game/loop/GameContentTypes.h"
#include "game/loop/GameController.h"
#include "game/loop/InGameController.h"
#include "game/loop/LevelBehaviour.h"
#include "game/loop/NomfareLevelBehaviour.h"
#include "game/options/SROptions.h"
#include "game/screens/BellyMeter.h"
#include "game/screens/GameOverPanel.h"
#include "game/screens/InGamePanel.h"
#include "game/screens/InfoPanel.h"
#include "game/screens/KiloFormatter.h"
#include "game/screens/LoadingPanel.h"
#include "game/screens/ProgressBar.h"
#include "game/screens/ScreenPrefabs.h"
#include "game/screens/ScreenSeams.h"
#include "game/screens/UiNotification.h"
#include "game/stats/PlayerStats.h"
#include "gm/core/TavGm.h"
#include "gm/core/TavGmControllerBase.h"
#include "gm/progress/TavGmPlayerProgress.h"
#include "navigation/BlackenManager.h"
#include "navigation/Nav.h"
#include "navigation/OverlayManager.h"
#include "navigation/PanelManager.h"
#include "navigation/PopupManager.h"

namespace nomfare {
namespace {

namespace Character = Game::Scripts::Character;
namespace Economy = Game::Scripts::Economy;
namespace UI = Game::Scripts::UI;
using Game::Scripts::Behaviours::ConfettiBehaviour;
using Game::Scripts::Behaviours::CrossfadeBehaviour;
using Game::Scripts::Behaviours::LevelBehaviour;
using Game::Scripts::Behaviours::NomfareLevelBehaviour;
using Game::Scripts::Controllers::GameContentTypes;
using Game::Scripts::Controllers::GameController;
using Game::Scripts::Controllers::InGameController;
using Protokit::Game::Scripts::Controllers::CameraController;
using Protokit::Game::Scripts::Controllers::CameraType;

// Points the virtual cameras at the player of every level that starts, and takes the start view.
class LevelCameraRig : public engine::Component {
public:
    // BuildCameras fills these after the component is added. An empty one is skipped when a level
    // starts.
    engine::Ref<engine::VirtualCamera> start, follow, area;

    // Started belongs to the class, not to one level, so a single subscription covers each level
    // that comes. The callback holds `this`, which is why the token must be given back on
    // disabling: otherwise the event would call into a component that is gone.
    void OnEnable() override {
        _token = LevelBehaviour::Started.Add([this] { OnLevelStarted(); });
    }
    void OnDisable() override { LevelBehaviour::Started.Remove(_token); }

private:
    // Walks from the level controller to the player's head and gives up at the first missing link.
    // A level that is not a NomfareLevelBehaviour makes the cast null, and then the cameras keep
    // their old targets and the view does not change.
    void OnLevelStarted() {
        InGameController* levels = InGameController::Instance();
        auto* level = levels ? dynamic_cast<NomfareLevelBehaviour*>(levels->CurrentLevel.Get()) : nullptr;
        auto* player = level ? level->Player() : nullptr;
        auto* head = player ? player->Head() : nullptr;
        if (!head)
            return;
        engine::Transform* target = head->GetTransform();
        // The cameras not in use are aimed too, so a later switch to any of the three already
        // looks at this level's player and not at the one before.
        for (engine::VirtualCamera* camera : {start.Get(), follow.Get(), area.Get()}) {
            if (!camera)
                continue;
            camera->SetFollow(target);
            camera->SetLookAt(target);
        }
        // Done after the targets are set, so the view taken is already on the new head. It is the
        // follow camera that is chosen here; the start camera is only the one left active while
        // the scene is built.
        CameraController::ChangeCamera(CameraType::FollowCamera, true);
    }

    engine::EventToken _token{};
};

// Shows the playing character's belly on the HUD's meter and the level's unlock point on its
// progress bar, each frame, from whichever level is in play.
class HudStateFeed : public engine::Component {
public:
    // Looks the level up again each frame instead of keeping a pointer, so a level swap needs no
    // rewiring. Between levels, or without a player, nothing is sent and the meter and bar keep
    // what they last showed.
    void LateUpdate() override {
        InGameController* levels = InGameController::Instance();
        auto* level = levels ? dynamic_cast<NomfareLevelBehaviour*>(levels->CurrentLevel.Get()) : nullptr;
        auto* player = level ? level->Player() : nullptr;
        if (!player)
            return;
        // The two amounts are rounded to whole numbers, so 99.6 of 100 is sent as 100 of 100.
        // Whether the belly is full is therefore asked of the character and passed separately, and
        // must not be worked out from the rounded pair.
        UI::BellyMeter::Show({static_cast<int>(std::lround(player->Stat.Calorie())),
                              static_cast<int>(std::lround(player->Stat.Capacity())),
                              player->IsCapacityFilled()});
        // Only the unlock mark is set here. The bar's progress value arrives by another way, the
        // SetProgress callback made in InstallSeams.
        UI::ProgressBar::SetUnlockFraction(player->_nextLevelLimit);
    }
};

// Makes one view: `offset` is where the camera sits relative to its follow target. As there is no
// target before the first level starts, it is first placed as if the target stood at z = -11: the
// start camera's offset {0, 12, -9} gives {0, 12, -20}.
engine::VirtualCamera* MakeVirtualCamera(engine::World& world, const char* name, glm::vec3 offset, float fov,
                                         bool active) {
    engine::GameObject* go = world.CreateGameObject(name);
    go->GetTransform()->SetPosition(offset + glm::vec3(0, 0, -11));
    auto* camera = go->AddComponent<engine::VirtualCamera>();
    // World space keeps the offset along the world's axes. Bound to the target's own axes, the
    // camera would swing around the player each time the head turned.
    camera->SetBinding(engine::VirtualCamera::BindingMode::WorldSpace);
    camera->SetFollowOffset(offset);
    camera->SetDamping({0.25f, 0.25f, 0.25f});
    camera->SetLookAtOffset({0, 0.5f, 2.0f});
    camera->SetFieldOfView(fov);
    go->SetActive(active);
    return camera;
}

// Sets up one real camera, whose brain takes its view from the virtual cameras, and three virtual
// ones of which only the start camera begins active. The same three are given to the rig, which
// aims them, and to the CameraController, which switches between them by type.
void BuildCameras(engine::World& world) {
    engine::GameObject* cameraObject = world.CreateGameObject("Main Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->AddComponent<engine::Camera>()->SetFieldOfView(55);
    cameraObject->GetTransform()->SetPosition({0, 12, -22});
    cameraObject->AddComponent<engine::CameraBrain>();

    auto* sun = world.CreateGameObject("Sun");
    sun->AddComponent<engine::Light>();
    sun->GetTransform()->SetEulerAngles({55, -35, 0});

    world.CreateGameObject("HudStateFeed")->AddComponent<HudStateFeed>();
    // The rig is enabled before its cameras are assigned, which works because enabling only
    // subscribes. The references are first read when a level starts, after BuildGameScene has
    // created the level controllers.
    auto* rig = world.CreateGameObject("LevelCameras")->AddComponent<LevelCameraRig>();
    rig->start = MakeVirtualCamera(world, "StartCamera", {0, 12, -9}, 55, true);
    rig->follow = MakeVirtualCamera(world, "FollowCamera", {0, 8.5f, -6.5f}, 55, false);
    rig->area = MakeVirtualCamera(world, "AreaCamera", {0, 7, -7}, 50, false);

    engine::GameObject* controllerObject = world.CreateGameObject("CameraController");
    // Kept inactive until the camera table and the default blend are filled in, so the controller
    // does not come alive with an empty table.
    controllerObject->SetActive(false);
    auto* controller = controllerObject->AddComponent<CameraController>();
    controller->Cameras().Set(CameraType::StartCamera, rig->start.Get());
    controller->Cameras().Set(CameraType::FollowCamera, rig->follow.Get());
    controller->Cameras().Set(CameraType::AreaCamera, rig->area.Get());
    controller->SetDefaultBlendDefinition({engine::CameraBlendDefinition::Style::EaseInOut, 0.8f});
    controllerObject->SetActive(true);

    // Confetti: two batches of bright flakes thrown up in front of the camera.
    engine::GameObject* confettiObject = engine::GameObject::Create("Confetti", cameraObject->GetTransform());
    confettiObject->SetActive(false);
    auto* confetti = confettiObject->AddComponent<ConfettiBehaviour>();
    // Positions relative to the main camera, since the confetti object is its child: 9 or 10 units
    // ahead and about 3 below the centre of view. They are shared out between the batches by
    // index.
    const glm::vec3 spots[] = {{-3, -3, 9}, {3, -3, 9}, {0, -3.5f, 10}};
    for (int batch = 0; batch < 2; ++batch) {
        Game::Scripts::Behaviours::ConfettiBatch entry;
        // The first batch has no delay and the second follows 0.35 seconds later.
        entry.Delay = batch * 0.35f;
        for (int i = 0; i < (batch == 0 ? 2 : 1); ++i) {
            engine::GameObject* emitter =
                engine::GameObject::Create("Emitter", confettiObject->GetTransform());
            // Batch 0 takes spots 0 and 1, left and right, and batch 1 takes spot 2 in the middle.
            // With three spots in the array, giving the second batch another emitter needs a
            // fourth spot, or the index runs past the end.
            emitter->GetTransform()->SetLocalPosition(spots[batch * 2 + i]);
            auto* particles = emitter->AddComponent<engine::ParticleSystem>();
            auto& main = particles->Main();
            // A single burst per play, and none by itself when the object is activated below; the
            // flakes wait until they are played.
            main.loop = false;
            main.playOnAwake = false;
            main.SetDuration(1.5f);
            main.startLifetime = {1.2f, 2.0f};
            main.startSpeed = {5.0f, 8.0f};
            main.startSize = {0.15f, 0.3f};
            main.startColor = {engine::Color::FromBytes(255, 80, 120),
                               engine::Color::FromBytes(80, 200, 255)};
            main.gravityModifier = 0.9f;
            // The emitters ride on the camera, but flakes already thrown stay in the world and
            // fall there. In local space they would be dragged along with each camera move.
            main.simulationSpace = engine::ParticleSimulationSpace::World;
            // No steady stream, just 90 flakes at time zero. The three emitters together throw
            // 270.
            particles->Emission().rateOverTime = 0;
            particles->Emission().bursts = {{0.0f, 90}};
            particles->Shape().shape = engine::ParticleShape::Cone;
            particles->Shape().angle = 30;
            particles->Shape().radius = 0.3f;
            entry.Confettis.push_back(particles);
        }
        confetti->_batches.push_back(entry);
    }
    confettiObject->SetActive(true);
}

// The touch area over the whole screen with the joystick in it, under every screen.
void BuildInput(engine::GameObject* canvas) {
    using engine::ui::Rt;
    // Switched off until the catcher and the joystick are both assigned, and turned on in the last
    // line of the function.
    engine::GameObject* root = engine::ui::CreateUiObject("Input", canvas);
    root->SetActive(false);
    Rt(root)->Stretch();
    engine::GameObject* catcherObject = engine::ui::CreateUiObject("TouchArea", root);
    Rt(catcherObject)->Stretch();
    auto* catcher = catcherObject->AddComponent<engine::ui::Image>();
    // The image exists only to be hit by touches, so it is fully transparent. The joystick's own
    // images have their raycast target off, so a touch on them still falls through to this one.
    catcher->SetColor(engine::Color::Clear());
    auto* input = root->AddComponent<Game::Scripts::Helpers::InputController>();
    input->InputType = Game::Scripts::Helpers::InputType::LocalJoystick;
    input->SetRaycastCatcher(catcher);

    engine::GameObject* area = engine::ui::CreateUiObject("JoystickArea", root);
    Rt(area)->Stretch();
    engine::GameObject* background = engine::ui::CreateUiObject("Background", area);
    // Both anchors are the same point, halfway across and a fifth of the way up, so the size delta
    // below is the real size. On a canvas 1920 high the circle's centre is 384 units above the
    // bottom edge.
    Rt(background)->SetAnchors({0.5f, 0.2f}, {0.5f, 0.2f});
    Rt(background)->SetSizeDelta({300, 300});
    auto* backgroundImage = background->AddComponent<engine::ui::Image>();
    backgroundImage->SetShape(engine::ui::ImageShape::Circle);
    backgroundImage->SetColor(engine::Color(1, 1, 1, 0.25f));
    backgroundImage->SetRaycastTarget(false);
    // A child of the background, so its position is measured from the circle's centre and it moves
    // along with the circle.
    engine::GameObject* handle = engine::ui::CreateUiObject("Handle", background);
    Rt(handle)->SetSizeDelta({130, 130});
    auto* handleImage = handle->AddComponent<engine::ui::Image>();
    handleImage->SetShape(engine::ui::ImageShape::Circle);
    handleImage->SetColor(engine::Color(1, 1, 1, 0.7f));
    handleImage->SetRaycastTarget(false);
    auto* joystick = area->AddComponent<engine::ui::Joystick>();
    joystick->SetBackground(Rt(background));
    joystick->SetHandle(Rt(handle));
    joystick->SetDeadZone(0.1f);
    input->SetJoystick(joystick);
    root->SetActive(true);
}

// Instantiates a screen template under the canvas, hides it and registers it under `type`, the key
// the panel manager knows it by. The template must already be registered at `path`, and its root
// object must carry the View component. The panel stays hidden until it is opened.
template <typename View>
View* AddPanel(TavloNavigation::PanelManager* panels, engine::GameObject* canvas, const char* path,
               const char* type) {
    engine::GameObject* go = engine::Resources::Load(path)->Instantiate(canvas->GetTransform());
    go->SetActive(false);
    View* view = go->GetComponent<View>();
    panels->AddDefinition(type, view);
    return view;
}

// The class-level game events that reach this world's seams; the relays go with the world.
class SeamRelays : public engine::WorldService {
public:
    // The events belong to classes and outlive this world, while the callbacks refer to this
    // world's seams. Removing them here keeps a later run in the same process from calling into a
    // world that has been destroyed.
    ~SeamRelays() override {
        GameController::InsufficientFundOccured.Remove(_funds);
        LevelBehaviour::Completed.Remove(_completed);
    }
    // Call it once per world. A second call would overwrite both tokens, and the first pair of
    // callbacks could then no longer be removed. The seams are captured by reference, so they must
    // last as long as the relays do.
    void Connect(Character::CharacterSeams& seams, UI::ScreenSeams& screens) {
        _funds = GameController::InsufficientFundOccured.Add([&screens] { screens.InsufficientFunds(); });
        // The level's end reaches the character too: it stops and takes no more input.
        _completed =
            LevelBehaviour::Completed.Add([&seams](bool success) { seams.LevelCompleted.Raise(success); });
    }

private:
    engine::EventToken _funds{}, _completed{};
};

// Fills the callbacks through which characters, areas and screens reach each other. Most of them
// find their controller at the moment of the call, so they can be installed before that controller
// exists; the client, for one, is created later in BuildGameScene.
void InstallSeams(engine::World& world, Economy::UpgradeController* upgrades) {
    using Character::CharacterSeams;
    CharacterSeams& seams = CharacterSeams::Of(world);
    Economy::AreaSeams& areas = Economy::AreaSeams::Of(world);
    UI::ScreenSeams& screens = UI::ScreenSeams::Of(world);
    seams.ChangeCamera = [](CameraType type) { CameraController::ChangeCamera(type); };
    areas.ChangeCamera = [](CameraType type) { CameraController::ChangeCamera(type); };
    seams.ShowNotification = [](const std::string& text, bool bottom) {
        UI::UiNotification::Show(text, bottom);
    };
    seams.SetInfoPanel = [](UI::InfoType type) { UI::InfoPanel::SetInfoPanel(type); };
    seams.SetProgress = [](float value) { UI::ProgressBar::SetProgress(value); };
    // The character reports a progress step per belly: it ends when the belly fills and a new one
    // starts once it has been emptied.
    seams.StartProgress = [] {
        // With no player progress to report to, the step is simply dropped and play goes on.
        if (auto* progress = TavloGM::TavGm::PlayerProgress())
            progress->StartProgress();
    };
    seams.StopProgress = [](int status) {
        if (auto* progress = TavloGM::TavGm::PlayerProgress())
            progress->StopProgress(status);
    };
    seams.PlayTutorial = [](Character::TutorialType type, std::function<void()> onComplete,
                            const std::string& text, float speed) {
        // Without a tutorial controller nothing is played and onComplete is let go without being
        // called.
        if (auto* tutorials = Game::Scripts::Utility::Tutorials::TutorialController::Instance())
            tutorials->Play(type, std::move(onComplete), text, speed);
    };
    // The callback stays in the seams for as long as they keep it, so it holds a Ref and asks for
    // the pointer on each call instead of storing the raw one.
    engine::Ref<Economy::UpgradeController> controller(upgrades);
    areas.FindUpgradeController = [controller]() -> Economy::UpgradeController* {
        auto* panels = TavloNavigation::Nav::Panel();
        // Areas get the upgrade controller only while the in-game panel is the active one. During
        // loading or on the game-over screen they receive null and must cope with it.
        if (!panels || !panels->CompareActiveContentType(GameContentTypes::InGamePanel))
            return nullptr;
        return controller.Get();
    };
    world.Service<SeamRelays>().Connect(seams, screens);
    Character::CharacterWiring::Install(world);
}

// A pointing hand drawn from rounded shapes, its fingertip at the centre of `hand` (where the
// hints place it), with a soft shadow so it stands out on a light floor.
void BuildHandShape(engine::GameObject* hand) {
    using engine::ui::Rt;
    // Position is the piece's centre measured from the hand's centre, and angle is a turn in
    // degrees. The finger, 104 high and centred 38 below, spans from -90 to 14, so its rounded tip
    // covers the hand's centre.
    struct Piece {
        const char* name;
        glm::vec2 position;
        glm::vec2 size;
        float angle;
    };
    const Piece pieces[] = {
        {"Finger", {0, -38}, {44, 104}, 0},
        {"Palm", {18, -118}, {112, 100}, 0},
        {"Thumb", {-44, -104}, {40, 76}, 35},
        {"Knuckles", {44, -78}, {64, 46}, 0},
    };
    // Draws one piece, shifted and coloured as asked, so the same table serves for both the shadow
    // and the hand.
    auto add = [&](const Piece& piece, glm::vec2 offset, engine::Color color, const std::string& suffix) {
        engine::GameObject* part = engine::ui::CreateUiObject(piece.name + suffix, hand);
        Rt(part)->SetAnchoredPosition(piece.position + offset);
        Rt(part)->SetSizeDelta(piece.size);
        part->GetTransform()->SetLocalEulerAngles({0, 0, piece.angle});
        auto* image = part->AddComponent<engine::ui::Image>();
        image->SetShape(engine::ui::ImageShape::RoundedRect);
        // Half the shorter side makes the ends fully round: the 44 x 104 finger gets a radius of
        // 22.
        image->SetCornerRadius(std::min(piece.size.x, piece.size.y) * 0.5f);
        image->SetColor(color);
        image->SetRaycastTarget(false);
    };
    // The shadows go in first as a complete set, because later siblings draw over earlier ones.
    // Adding shadow and piece in turn would lay the palm's shadow across the white finger.
    for (const Piece& piece : pieces)
        add(piece, {7, -7}, engine::Color(0.1f, 0.12f, 0.2f, 0.28f), "Shadow");
    for (const Piece& piece : pieces)
        add(piece, {0, 0}, engine::Color(1, 1, 1, 0.96f), "");
    // The touch ring under the fingertip.
    engine::GameObject* ring = engine::ui::CreateUiObject("TouchRing", hand);
    Rt(ring)->SetAnchoredPosition({0, 20});
    Rt(ring)->SetSizeDelta({70, 70});
    auto* ringImage = ring->AddComponent<engine::ui::Image>();
    ringImage->SetShape(engine::ui::ImageShape::Circle);
    ringImage->SetColor(engine::Color::FromBytes(255, 140, 66, 150));
    ringImage->SetRaycastTarget(false);
    // The ring is created last but must lie beneath the hand and its shadow, so it is moved to the
    // front of the sibling list.
    ring->GetTransform()->SetAsFirstSibling();
}

// A hidden hand hint with its caption, as the tutorials play it.
template <typename Hint>
Hint* MakeHint(const char* name, engine::GameObject* canvas) {
    using engine::ui::Rt;
    // Works for any component type with a HandImage and a Text field. The hint is returned
    // inactive, and its caller hands it to the tutorial controller.
    engine::GameObject* go = engine::ui::CreateUiObject(name, canvas);
    Rt(go)->Stretch();
    Hint* hint = go->AddComponent<Hint>();
    engine::GameObject* hand = engine::ui::CreateUiObject("Hand", go);
    Rt(hand)->SetAnchors({0.5f, 0.3f}, {0.5f, 0.3f});
    Rt(hand)->SetSizeDelta({130, 130});
    BuildHandShape(hand);
    hint->HandImage = Rt(hand);
    engine::GameObject* caption = engine::ui::CreateUiObject("Caption", go);
    // The caption sits at 70 percent of the height and the hand at 30 percent, which keeps the
    // hand from covering the words.
    Rt(caption)->SetAnchors({0.5f, 0.7f}, {0.5f, 0.7f});
    Rt(caption)->SetSizeDelta({900, 120});
    auto* text = caption->AddComponent<engine::ui::Text>();
    text->SetFontSize(64);
    text->SetColor(engine::Color::FromBytes(52, 58, 92));  // dark on the light floor
    text->SetOutline(engine::Color(1, 1, 1, 0.9f), 3.0f);
    text->SetBold(true);
    text->SetAlignment(engine::ui::TextAlignment::Center);
    text->SetVerticalAlignment(engine::ui::TextVerticalAlignment::Middle);
    text->SetRaycastTarget(false);
    hint->Text = text;
    go->SetActive(false);
    return hint;
}

// The tap, drag and hold hints, over the level but under the screens.
void BuildTutorials(engine::World& world, engine::GameObject* canvas) {
    namespace Tutorials = Game::Scripts::Utility::Tutorials;
    using Game::Scripts::Models::TutorialType;
    auto* tap = MakeHint<Tutorials::TapTutorial>("TapHint", canvas);
    auto* drag = MakeHint<Tutorials::DragTutorial>("DragHint", canvas);
    auto* hold = MakeHint<Tutorials::HoldTutorial>("HoldHint", canvas);
    // An empty object at the same anchor as the hand itself, so the hold happens where the hand
    // already rests.
    engine::GameObject* marker = engine::ui::CreateUiObject("HoldPoint", hold->GetGameObject());
    engine::ui::Rt(marker)->SetAnchors({0.5f, 0.3f}, {0.5f, 0.3f});
    hold->holdPoint = marker->GetTransform();
    // The drag hint's hand runs a loop over the joystick's part of the screen.
    std::vector<engine::Transform*> path;
    // The points run left, right, then top middle. On a 1080 x 1920 canvas they fall at (324,
    // 480), (756, 480) and (540, 672). Being anchored objects and not fixed coordinates, they move
    // with the canvas's shape.
    for (glm::vec2 anchor : {glm::vec2(0.3f, 0.25f), glm::vec2(0.7f, 0.25f), glm::vec2(0.5f, 0.35f)}) {
        engine::GameObject* point = engine::ui::CreateUiObject("PathPoint", drag->GetGameObject());
        engine::ui::Rt(point)->SetAnchors(anchor, anchor);
        path.push_back(point->GetTransform());
    }
    drag->SetPathTransforms(path);
    engine::GameObject* go = world.CreateGameObject("Tutorials");
    go->SetActive(false);
    auto* tutorials = go->AddComponent<Tutorials::TutorialController>();
    // The keys are the types that the PlayTutorial callback passes on, so a new kind of hint needs
    // an entry here as well as its object.
    tutorials->Tutorials().Set(TutorialType::Tap, tap);
    tutorials->Tutorials().Set(TutorialType::Drag, drag);
    tutorials->Tutorials().Set(TutorialType::Hold, hold);
    go->SetActive(true);
}

// A screen canvas laid out for the 1080 x 1920 portrait design and scaled to the real screen: the
// whole design shows on any shape, a taller phone (720 x 1600) gets more room between the top row
// and the bottom cards instead of a squeezed width.
engine::GameObject* ScreenCanvas(const char* name, int order) {
    // `order` stacks the canvases, higher ones on top: the panels use 0, the hints 5, the popups
    // and overlays 10 and the cover 20. The recording cursor makes its own canvas at 40.
    engine::GameObject* canvas = engine::ui::CreateCanvas(name, order);
    auto* settings = canvas->GetComponent<engine::ui::Canvas>();
    settings->SetScaleMode(engine::ui::Canvas::ScaleMode::ScaleWithScreenSize);
    settings->SetReferenceResolution({1080, 1920});
    // Expand uses the smaller of the two ratios. At 720 x 1600 these are 0.667 for width and 0.833
    // for height, so the canvas becomes 1080 x 2400: full design width, with 480 extra units of
    // height.
    settings->SetScreenMatch(engine::ui::Canvas::ScreenMatch::Expand);
    return canvas;
}

// The shared popups and overlays, each in its own layer (overlays above popups), with the one
// dimming backdrop the backdrop manager moves beneath whichever of them is active.
void BuildCommonLayers(engine::GameObject* navigation, TavloNavigation::PopupManager* popups,
                       TavloNavigation::OverlayManager* overlays) {
    using Game::TavloTemplates::UI::Common::Scripts::Views::CommonScreens;
    engine::GameObject* common = ScreenCanvas("CommonUI", 10);
    // The popup layer is created before the overlay layer, and sibling order is what puts overlays
    // on top.
    engine::GameObject* popupLayer = engine::ui::CreateUiObject("Popups", common);
    engine::ui::Rt(popupLayer)->Stretch();
    engine::GameObject* overlayLayer = engine::ui::CreateUiObject("Overlays", common);
    engine::ui::Rt(overlayLayer)->Stretch();
    // Made before the common screens are installed, so it starts as the popup layer's first child,
    // behind the popups added after it.
    engine::GameObject* backdrop = engine::ui::CreateUiObject("Backdrop", popupLayer);
    engine::ui::Rt(backdrop)->Stretch();
    auto* backdropImage = backdrop->AddComponent<engine::ui::Image>();
    backdropImage->SetColor(CommonScreens::BackdropColor());
    backdrop->SetActive(false);
    CommonScreens::InstallCommonScreens(popupLayer, overlayLayer, popups, overlays, true);
    auto* blacken = navigation->AddComponent<TavloNavigation::BlackenManager>();
    // The manager needs both layer roots to move the backdrop between them, and the transform and
    // the image must belong to the same backdrop object.
    blacken->_popupRoot = popupLayer->GetTransform();
    blacken->_overlayRoot = overlayLayer->GetTransform();
    blacken->_backgroundObject = backdrop->GetTransform();
    blacken->_backgroundObjectImage = backdropImage;
}

// The desktop cursor for screen recordings: a fingertip, a ring and an arrow, above everything.
// It is built switched off unless asked for; Space swaps it with the system cursor, K and L pick.
void BuildFakeCursor(bool enabled) {
    // A plain canvas without the 1080 x 1920 scaling that ScreenCanvas sets, so these sizes do not
    // follow the screens' design units.
    engine::GameObject* canvas = engine::ui::CreateCanvas("Cursor", 40);
    engine::GameObject* go = engine::ui::CreateUiObject("FakeCursor", canvas);
    // Anchored to the bottom left corner, so the cursor's position is counted from there.
    engine::ui::Rt(go)->SetAnchors({0, 0}, {0, 0});
    std::vector<engine::GameObject*> cursors;
    auto add = [&](const char* name, glm::vec2 size, auto style) {
        engine::GameObject* cursor = engine::ui::CreateUiObject(name, go);
        engine::ui::Rt(cursor)->SetSizeDelta(size);
        auto* image = cursor->AddComponent<engine::ui::Image>();
        // The cursor lies above everything, so it must let clicks through to the buttons beneath
        // it.
        image->SetRaycastTarget(false);
        style(*image);
        cursor->SetActive(false);
        // The list keeps the order of the calls below: fingertip, ring, arrow.
        cursors.push_back(cursor);
    };
    add("Fingertip", {44, 44}, [](engine::ui::Image& image) {
        image.SetShape(engine::ui::ImageShape::Circle);
        image.SetColor(engine::Color(1, 1, 1, 0.8f));
    });
    add("Ring", {56, 56}, [](engine::ui::Image& image) {
        image.SetShape(engine::ui::ImageShape::Circle);
        image.SetColor(engine::Color::FromBytes(255, 140, 66, 200));
    });
    add("Arrow", {40, 40}, [](engine::ui::Image& image) {
        image.SetIcon(engine::ui::IconKind::ArrowUp);
        image.SetColor(engine::Color(1, 1, 1, 1));
    });
    go->SetActive(false);
    auto* cursor = go->AddComponent<Game::Scripts::Helpers::FakeCursor>();
    cursor->SetCursors(cursors);
    cursor->SetEnabled(enabled);
    // Activated even when `enabled` is false. Being switched off is a state of the component,
    // which has to stay alive to notice the Space key.
    go->SetActive(true);
}

// The renderer's figures for the last frame, under "Rendering" in the debug panel.
void AddRenderStatsOptions(engine::World& world) {
    auto stats = std::make_shared<engine::debug::OptionsContainer>();
    // Turns a member of RenderStats into a function that reads it afresh on each call, so the
    // panel shows current figures. The world is captured by reference, so these functions must not
    // be used after it is gone.
    const auto figure = [&world](int engine::RenderStats::*field) {
        return [&world, field] {
            return std::to_string(engine::RenderScene::Of(world).LastFrameStats().*field);
        };
    };
    stats->AddReadOnly("Rendering", "Draw calls", figure(&engine::RenderStats::drawCalls), 1);
    stats->AddReadOnly("Rendering", "Instanced batches", figure(&engine::RenderStats::batches), 2);
    stats->AddReadOnly("Rendering", "Meshes drawn", figure(&engine::RenderStats::instances), 3);
    stats->AddReadOnly("Rendering", "UI commands", figure(&engine::RenderStats::uiCommands), 4);
    stats->AddReadOnly("Rendering", "UI draw calls", figure(&engine::RenderStats::uiDraws), 5);
    engine::debug::DebugOptionsService::Of(world).AddContainer(std::move(stats));
}

}  // namespace

// Call it once for a fresh world. An unrendered run still gets the complete tree of screens and
// controllers, so the game plays the same way, but it goes without the UI bridge, the recording
// cursor and the debug panel. The player data and the class-level events are shared by the whole
// process, not owned by the world.
void BuildGameScene(engine::World& world, const SceneOptions& options) {
    // The stat store comes first: the sound settings and every screen read the player's data. It
    // starts from the defaults (a run before this one in the same process leaves its values) and
    // then loads what the data folder holds.
    Game::Scripts::Models::PlayerData::ResetStats();
    Plugins::OrvStats::PlayerStats::Initialize(Game::Scripts::Models::PlayerData::Stats());
    // Templates are registered before anything is built, because AddPanel loads its screens by
    // path.
    Character::CharacterPrefabs::Register();
    Economy::AreaPrefabs::Register();
    UI::ScreenPrefabs::Register();
    Game::TavloTemplates::UI::Common::Scripts::Views::CommonScreens::RegisterPrefabs();
    if (options.rendered)
        engine::UiBridge::Install(world);

    BuildCameras(world);

    // The UI: touch input at the bottom, the game's panels, the shared popups and overlays above.
    engine::GameObject* canvas = ScreenCanvas("UI", 0);
    BuildInput(canvas);
    // Nav and the three managers share one object. Callbacks elsewhere in the scene reach the
    // managers through Nav and not through pointers of their own.
    engine::GameObject* navigation = world.CreateGameObject("Navigation");
    navigation->AddComponent<TavloNavigation::Nav>();
    auto* panels = navigation->AddComponent<TavloNavigation::PanelManager>();
    auto* popups = navigation->AddComponent<TavloNavigation::PopupManager>();
    auto* overlays = navigation->AddComponent<TavloNavigation::OverlayManager>();
    AddPanel<UI::LoadingPanel>(panels, canvas, UI::ScreenPrefabs::LoadingPanelPath,
                               GameContentTypes::LoadingPanel);
    // The HUD's view is kept, unlike the other two panels, because the settings button and the
    // upgrade buttons are attached to it below.
    auto* hud = AddPanel<UI::InGamePanel>(panels, canvas, UI::ScreenPrefabs::InGamePanelPath,
                                          GameContentTypes::InGamePanel);
    AddPanel<UI::GameOverPanel>(panels, canvas, UI::ScreenPrefabs::GameOverPanelPath,
                                GameContentTypes::GameOverPanel);
    // Where the back button leads; its "Settings" opens the same popup as the HUD's button.
    Game::TavloTemplates::UI::Common::Scripts::Views::CommonScreens::InstallMainMenu(canvas, panels);
    if (hud->_settingsButton)
        hud->_settingsButton->OnClick.Add([] {
            // The popup manager is looked up on each click, and a click without one does nothing.
            if (auto* popups = TavloNavigation::Nav::Popup())
                popups->Open(
                    Game::TavloTemplates::UI::Common::Scripts::Views::CommonScreens::SettingsPopupType);
        });
    // Prices read like every other coin amount on screen.
    Economy::AreaSeams::Of(world).FormatPrice = [](std::int64_t price) {
        return UI::KiloFormatter::KiloFormat(price);
    };
    // Built inside the HUD, so the upgrade buttons show and hide with it. The controller returned
    // goes to the HUD here and to the areas through InstallSeams.
    Economy::UpgradeController* upgrades = Economy::UpgradeButtonsView::Build(hud->GetGameObject());
    hud->_upgradeController = upgrades;
    BuildCommonLayers(navigation, popups, overlays);

    // The cover that hides level swaps, over everything else.
    engine::GameObject* coverCanvas = ScreenCanvas("Cover", 20);
    engine::GameObject* cover = engine::ui::CreateUiObject("Crossfade", coverCanvas);
    engine::ui::Rt(cover)->Stretch();
    UI::ScreenPrefabs::BuildCover(*cover);
    cover->AddComponent<CrossfadeBehaviour>();

    // Built in every rendered run, even when not asked for, so that the Space key can still bring
    // it up.
    if (options.rendered)
        BuildFakeCursor(options.fakeCursor);
    // Order 5 places the hints above the canvas with the panels and below the one with the popups.
    BuildTutorials(world, ScreenCanvas("Hints", 5));
    world.CreateGameObject("Economy")->AddComponent<Economy::EconomyController>();
    // Audio is set up before the sounds controller is created, and is told whether this run is
    // rendered.
    Game::Scripts::Audio::GameSoundsController::InitializeAudio(options.rendered);
    world.CreateGameObject("Sounds")->AddComponent<Game::Scripts::Audio::GameSoundsController>();
    world.CreateGameObject("Haptics")->AddComponent<Game::Scripts::Audio::GameHapticsController>();
    Game::TavloTemplates::UI::Common::Scripts::Controllers::BackButton::Install(world);
    InstallSeams(world, upgrades);

    // The client's listeners before the client can raise anything.
    Game::TavloTemplates::UI::Common::Scripts::Controllers::CommonUiController::Initialize();
    TavloFacebook::TavFacebookController::Initialize();
    InstallClientWiring();
    engine::GameObject* gm = world.CreateGameObject("TavGm");
    // Held inactive until its three controllers are attached, so the client does not start before
    // the analytics components are there to hear it.
    gm->SetActive(false);
    gm->AddComponent<TavloGames::TavGmController>(options.deployment);
    gm->AddComponent<TavloAnalytics::TavAnalyticsController>();
    gm->AddComponent<TavloGMAppsFlyer::TavGMAppsFlyerController>();
    gm->SetActive(true);
    Game::Options::SROptions::Register(world);
    if (options.rendered) {
        engine::debug::DebugPanel::Create();
        AddRenderStatsOptions(world);
    }

    engine::GameObject* levelsObject = world.CreateGameObject("InGameController");
    // The level list must be in place before the controller is enabled, hence the inactive start.
    levelsObject->SetActive(false);
    levelsObject->AddComponent<InGameController>()->_levelList = options.levels;
    levelsObject->SetActive(true);
    // Created last, when the screens, seams, client and level list are there for it to use. Live
    // tune is measured only in rendered runs.
    world.CreateGameObject("GameController")->AddComponent<GameController>()->MeasuresLiveTune =
        options.rendered;
}

}  // namespace nomfare
