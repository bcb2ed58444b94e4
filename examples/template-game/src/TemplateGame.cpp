/*
 * Builds a small ball-rolling level, runs it against a game service started in the same process,
 * and reports how the run went. RunTemplateGame starts the service first because the client needs
 * its address, then builds the world, the screens and the client, and hands control to the player
 * loop. In the loop, touches or keys become force on the ball, LevelController watches the ball's
 * distance from the ring, and a win goes out as a progress step, an analytics event, a saved count
 * and a popup. The components share state through raw pointers wired up before the loop starts,
 * and the results are copied out before the world is destroyed.
 */
#include "src/TemplateGame.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include <fmt/format.h>

#include <glm/geometric.hpp>

#include "analytics/TavAnalyticsController.h"
#include "engine/core/ClassState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/debug/DebugPanel.h"
#include "engine/debug/OptionsContainer.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenshotTaker.h"
#include "engine/render/UiBridge.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/DeviceSettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiObjects.h"
#include "engine/ui/UiSystem.h"
#include "gm/core/TavGm.h"
#include "gm/core/TavGmControllerBase.h"
#include "gm/progress/TavGmPlayerProgress.h"
#include "gm/service/LocalService.h"
#include "navigation/Nav.h"
#include "navigation/PanelManager.h"
#include "navigation/PanelView.h"
#include "navigation/PopupManager.h"
#include "navigation/PopupView.h"

namespace templategame {
namespace {

using engine::Color;

// Goes into both the client's deployment settings and the service's configuration, so the two
// sides name the same game.
constexpr int kGameId = 1;
// The key the panel is registered and opened under. TemplateRun::panel reports the name of the
// panel's object instead, which is set separately in BuildScreens.
constexpr const char* kHudPanel = "Hud";
// Registering, opening, closing and the Opened handler's comparison all use this one key; a
// different string in one of them would leave popupOpened false or the popup on screen.
constexpr const char* kCompletePopup = "LevelComplete";
constexpr const char* kWinEvent = "TemplateLevelCompleted";

// The service's game entry: progress tracking on, nothing else asked of the client.
constexpr const char* kGameSettings = R"({"minClientVersion": 1.0, "trackProgress": true})";

// One size feeds both the mesh and the collider, so what is drawn and what the ball hits stay the
// same shape. The position is the middle of the block.
engine::GameObject* Block(engine::World& world, const char* name, glm::vec3 position, glm::vec3 size,
                          const std::shared_ptr<engine::Material>& material) {
    engine::GameObject* block = world.CreateGameObject(name);
    block->GetTransform()->SetPosition(position);
    block->AddComponent<engine::MeshRenderer>(engine::Primitives::Box(size), material);
    block->AddComponent<engine::BoxCollider>()->SetSize(size);
    return block;
}

// Both anchors sit on one point, so the size is the box's own and does not stretch with the
// parent. The position is an offset from that point.
engine::GameObject* UiBox(const char* name, engine::GameObject* parent, glm::vec2 anchor, glm::vec2 position,
                          glm::vec2 size) {
    engine::GameObject* box = engine::ui::CreateUiObject(name, parent);
    engine::ui::Rt(box)->SetAnchors(anchor, anchor);
    engine::ui::Rt(box)->SetAnchoredPosition(position);
    engine::ui::Rt(box)->SetSizeDelta(size);
    return box;
}

// Places the text in the middle of its parent; callers that want it elsewhere move its rect
// afterwards, as the hint and the popup title do.
engine::ui::Text* Label(engine::GameObject* parent, const char* name, glm::vec2 size, float fontSize) {
    engine::GameObject* object = UiBox(name, parent, {0.5f, 0.5f}, {0, 0}, size);
    auto* text = object->AddComponent<engine::ui::Text>();
    text->SetFontSize(fontSize);
    text->SetAlignment(engine::ui::TextAlignment::Center);
    text->SetVerticalAlignment(engine::ui::TextVerticalAlignment::Middle);
    text->SetRichText(true);
    // Text does not take the pointer, so a press on a button's caption reaches the button
    // underneath.
    text->SetRaycastTarget(false);
    return text;
}

// The HUD: the wins so far and the player the service knows this device as.
class HudPanel : public TavloNavigation::PanelView {
public:
    // Set by BuildScreens while the panel's object is still inactive. LateUpdate uses it without a
    // null check, so it must be set before the panel opens.
    engine::ui::Text* label = nullptr;
    // Rebuilds the text from the saved stat and the client on each call, so neither a win nor the
    // client's connecting has to notify the panel. A player id of 0 shows as "Connecting...".
    void LateUpdate() override {
        const std::int64_t player = TavloGM::TavGm::PlayerId();
        label->SetText(fmt::format("Wins: {}\n{}", engine::DeviceSettings::GetInt(WinsKey),
                                   player ? fmt::format("Player {}", player) : std::string("Connecting...")));
    }
};

// Shown when the ball is in the ring; its button starts the level again.
class CompletePopup : public TavloNavigation::PopupView {};

// Drags a finger from the middle of the screen towards the ring, through the same input path a
// real touch takes, until the level is won.
class ScriptedFinger : public engine::Component {
public:
    static constexpr int kFinger = 1;
    // Both pointers are set by RunTemplateGame before the loop. The second one points straight at
    // LevelController::won, so the finger sees a win or a restart without being told.
    engine::Transform* ball = nullptr;
    const bool* won = nullptr;

    // Presses in one frame and drags from the next, because SteeredBall measures the drag from the
    // press position. At 540 by 960 the press lands at (270, 576). With the ball at its start the
    // way to the goal is (0, 0, 9), the direction (0, 0, 1), and the finger moves to (270, 456):
    // 120 pixels up, which SteeredBall reads as a full push forwards.
    void Update() override {
        engine::Input& input = engine::Input::Current();
        const engine::Screen& screen = engine::Screen::Current();
        const glm::vec2 centre{screen.Width() * 0.5f, screen.Height() * 0.6f};
        if (*won) {
            // Lifts the finger once after the win. Should the level start again, won turns false
            // and the next Update presses afresh.
            if (_down)
                input.PointerUp(kFinger, centre);
            _down = false;
            return;
        }
        if (!_down) {
            input.PointerDown(kFinger, centre);
            _down = true;
            return;
        }
        // Screen y grows downwards, the level's z away from the camera: dragging up rolls forwards.
        glm::vec3 toGoal = GoalCentre - ball->Position();
        // The ball's height above the goal must not count, or part of the drag would be lost to a
        // direction the finger cannot express.
        toGoal.y = 0;
        const float distance = glm::length(toGoal);
        // Avoids dividing by zero when the ball is on the goal's centre; within a thousandth of a
        // unit the finger goes back to its press point and steers nowhere.
        const glm::vec3 direction = distance > 1e-3f ? toGoal / distance : glm::vec3(0);
        input.PointerMove(kFinger, centre + glm::vec2(direction.x, -direction.z) * SteeredBall::FullDrag);
    }

private:
    bool _down = false;
};

// The level's rules: the ball in the ring wins. A win stops the level's progress step (which
// sends it), reports the analytics event, saves the stat and opens the popup; the popup's button
// puts the ball back and starts the next level's step.
class LevelController : public engine::Component {
public:
    engine::Transform* ball = nullptr;
    // Stays true from the win until PlayAgain, so a ball resting in the ring is counted once and
    // not on every frame.
    bool won = false;
    bool popupOpened = false;  // the level-complete popup has finished opening

    // Starts a progress step as soon as the client offers its progress object, then tests for the
    // win. Until the step has started a ball in the ring does not count, so StopProgress has a
    // started step to end; such a ball wins on a later frame once the client is ready.
    void Update() override {
        TavloGM::TavGmPlayerProgress* progress = TavloGM::TavGm::PlayerProgress();
        if (progress && !_stepStarted) {
            progress->StartProgress();
            _stepStarted = true;
        }
        glm::vec3 offset = ball->Position() - GoalCentre;
        // Compares distance on the floor plane. A resting ball's centre is 0.5 above the goal's,
        // so with height included the ring's reach would shrink from 1 to about 0.87.
        offset.y = 0;
        // A distance of exactly GoalRadius still wins, and it is the ball's centre that is
        // measured, not its edge.
        if (won || !_stepStarted || glm::length(offset) > GoalRadius)
            return;
        won = true;
        // The ball stops in the ring.
        if (auto* body = ball->GetGameObject()->GetComponent<engine::Rigidbody>()) {
            body->SetVelocity(glm::vec3(0));
            body->SetAngularVelocity(glm::vec3(0));
        }
        // An autoplay run waits, through StepSettled, until this step has been dealt with.
        progress->StopProgress(1);
        TavloAnalytics::TavAnalyticsController::Report(kWinEvent);
        engine::DeviceSettings::SetInt(WinsKey, engine::DeviceSettings::GetInt(WinsKey) + 1);
        // Writes the count at the win instead of leaving it to the save at the end of the run.
        engine::DeviceSettings::Save();
        engine::Log::Infof("template: level won, {} win(s) on this device",
                           engine::DeviceSettings::GetInt(WinsKey));
        // A popup that fails to open is only logged: the win stands, but popupOpened stays false,
        // so an autoplay run goes on until its time limit and fails.
        if (!TavloNavigation::Nav::Popup()->Open(kCompletePopup))
            engine::Log::Errorf("template: the {} popup did not open", kCompletePopup);
    }

    // The ball has to leave the ring in the same call that clears won; otherwise the next Update
    // could count a second win at once. Speed and spin are cleared as well, so the ball starts
    // from rest.
    void PlayAgain() {
        TavloNavigation::Nav::Popup()->Close(kCompletePopup);
        if (auto* body = ball->GetGameObject()->GetComponent<engine::Rigidbody>()) {
            body->SetVelocity(glm::vec3(0));
            body->SetAngularVelocity(glm::vec3(0));
        }
        ball->SetPosition(BallStart);
        won = false;
        popupOpened = false;
        // Makes the next Update start a new progress step before another win can count.
        _stepStarted = false;
    }

    // Whether the level's step has been answered by the service (accepted, or refused for good).
    static bool StepSettled() {
        // False while the client has no progress object. Empty queues alone do not show that a
        // step was ever sent, which is why RunBound also asks for level->won.
        const TavloGM::TavGmPlayerProgress* progress = TavloGM::TavGm::PlayerProgress();
        return progress && progress->Finished().Count() == 0 && progress->Waiting().empty();
    }

private:
    bool _stepStarted = false;
};

// Creates the canvas, the navigation objects and both views. It must run before anything calls
// Nav::Panel or Nav::Popup, and the level must outlive the handlers added here, since they hold
// its raw pointer.
void BuildScreens(LevelController* level) {
    engine::GameObject* canvas = engine::ui::CreateCanvas("UI");
    auto* scaler = canvas->GetComponent<engine::ui::Canvas>();
    scaler->SetScaleMode(engine::ui::Canvas::ScaleMode::ScaleWithScreenSize);
    // Matches the default width and height in TemplateOptions, so at the default size one layout
    // unit is one pixel.
    scaler->SetReferenceResolution({540, 960});

    engine::GameObject* navigation = engine::World::Current().CreateGameObject("Navigation");
    navigation->AddComponent<TavloNavigation::Nav>();
    auto* panels = navigation->AddComponent<TavloNavigation::PanelManager>();
    auto* popups = navigation->AddComponent<TavloNavigation::PopupManager>();

    engine::GameObject* hudObject = engine::ui::CreateUiObject("Hud", canvas);
    engine::ui::Rt(hudObject)->Stretch();
    // Kept inactive while it is put together; opening it through the navigation library is what
    // shows it.
    hudObject->SetActive(false);
    auto* hud = hudObject->AddComponent<HudPanel>();
    // Anchored to the middle of the top edge and moved 60 units down from it. Layout y grows
    // upwards here, the opposite of the pointer's screen y.
    engine::GameObject* bar = UiBox("Bar", hudObject, {0.5f, 1}, {0, -60}, {420, 88});
    auto* barImage = bar->AddComponent<engine::ui::Image>();
    barImage->SetShape(engine::ui::ImageShape::RoundedRect);
    barImage->SetColor(Color(0.1f, 0.12f, 0.2f, 0.6f));
    barImage->SetRaycastTarget(false);
    hud->label = Label(bar, "Status", {400, 80}, 24);
    engine::ui::Text* hint = Label(hudObject, "Hint", {500, 60}, 20);
    hint->SetText("Drag to roll the ball into the ring");
    engine::ui::Rt(hint->GetGameObject())->SetAnchoredPosition({0, -420});
    panels->AddDefinition(kHudPanel, hud);

    engine::GameObject* popupObject = engine::ui::CreateUiObject("LevelComplete", canvas);
    engine::ui::Rt(popupObject)->SetSizeDelta({380, 260});
    popupObject->SetActive(false);
    auto* popup = popupObject->AddComponent<CompletePopup>();
    auto* popupImage = popupObject->AddComponent<engine::ui::Image>();
    popupImage->SetShape(engine::ui::ImageShape::RoundedRect);
    popupImage->SetColor(Color::FromBytes(255, 250, 235));
    engine::ui::Text* title = Label(popupObject, "Title", {360, 80}, 34);
    title->SetText("<b>Level complete!</b>");
    title->SetColor(Color::FromBytes(60, 50, 80));
    engine::ui::Rt(title->GetGameObject())->SetAnchoredPosition({0, 50});
    engine::GameObject* buttonObject = UiBox("PlayAgain", popupObject, {0.5f, 0}, {0, 60}, {220, 70});
    auto* buttonImage = buttonObject->AddComponent<engine::ui::Image>();
    buttonImage->SetShape(engine::ui::ImageShape::RoundedRect);
    buttonImage->SetColor(Color::FromBytes(255, 120, 90));
    buttonObject->AddComponent<engine::ui::Button>()->OnClick.Add([level] { level->PlayAgain(); });
    Label(buttonObject, "Caption", {200, 60}, 26)->SetText("Play again");
    popups->AddDefinition(kCompletePopup, popup);
    // The event reports whichever popup has opened, so the handler picks out its own. RunBound
    // relies on this flag, not on Open returning, to know that the popup is really up.
    popups->Opened.Add([level](const std::string& contentType) {
        if (contentType == kCompletePopup)
            level->popupOpened = true;
    });
}

// Ends a run that ends by itself: once it has done what it set out to do, or, failing that, when
// its time is up.
class RunBound : public engine::Component {
public:
    const LevelController* level = nullptr;
    bool autoplay = false;
    double limitSeconds = 60;
    // Worked out again on each Update and read after the loop, where it tells a completed run from
    // one that was cut short.
    bool finished = false;

    // Without autoplay, an initialised client and an active panel are enough. With autoplay the
    // win, the opened popup and the settled step are needed too. If the goal is met in the same
    // frame as the time limit passes, finished is true and the run counts as a success.
    void Update() override {
        const bool ready =
            TavloGM::TavGm::IsInitialized() && TavloNavigation::Nav::Panel()->ActivePanelView() != nullptr;
        finished =
            ready && (!autoplay || (level->won && level->popupOpened && LevelController::StepSettled()));
        // Measures real time, because the loop advances game time by a fixed step per frame, which
        // says nothing about how long the service takes to answer. A steady clock is not moved by
        // changes to the system time.
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - _began).count();
        if (finished || elapsed > limitSeconds)
            GetWorld().RequestQuit();
    }

private:
    // Counting starts when the component is created, just before the loop, so starting the service
    // and opening the window do not use up the limit.
    std::chrono::steady_clock::time_point _began = std::chrono::steady_clock::now();
};

}  // namespace

// BuildLevel adds the Rigidbody before this component, so it is there to be found. FixedUpdate
// uses the pointer without a null check.
void SteeredBall::Start() {
    _body = GetComponent<engine::Rigidbody>();
}

// Adds up the first touch's drag and the arrow keys, limits the result to length 1 and turns it
// into a force. The force is multiplied by the mass, so a heavier ball speeds up just the same.
void SteeredBall::FixedUpdate() {
    const engine::Input& input = engine::Input::Current();
    glm::vec3 steer{0};
    if (input.TouchCount() > 0) {
        const engine::Touch& touch = input.GetTouch(0);
        // Screen y grows downwards, so its difference is taken the other way round to make an
        // upward drag positive z. A drag of 60 pixels right and 60 up gives (0.5, 0, 0.5).
        steer =
            glm::vec3(touch.position.x - touch.pressPosition.x, 0, touch.pressPosition.y - touch.position.y) /
            FullDrag;
    }
    // Keys add to the drag, and opposite keys cancel out. Right and Up together give (1, 0, 1),
    // which the limit below cuts to about 0.71 on each axis.
    if (input.GetKey(engine::Key::Left))
        steer.x -= 1;
    if (input.GetKey(engine::Key::Right))
        steer.x += 1;
    if (input.GetKey(engine::Key::Up))
        steer.z += 1;
    if (input.GetKey(engine::Key::Down))
        steer.z -= 1;
    const float amount = glm::length(steer);
    // Only shortens, so a 60 pixel drag keeps its half push while a 240 pixel drag counts as 120.
    if (amount > 1)
        steer /= amount;
    // The check below limits speed along the steering direction, not overall speed. Rolling at (0,
    // 0, 6) with a steer of (0, 0, 0.5), 3 is not below 3 and no force is added; steering sideways
    // gives 0, so the ball can still turn at full speed.
    glm::vec3 velocity = _body->Velocity();
    velocity.y = 0;
    // No more push along a direction the ball already rolls at full speed.
    if (amount > 0 && glm::dot(velocity, steer) < MaxSpeed * glm::length(steer))
        _body->AddForce(steer * Push * _body->Mass());
}

engine::GameObject* BuildLevel(engine::World& world) {
    auto* camera = world.CreateGameObject("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<engine::Camera>()->SetFieldOfView(55);
    camera->GetTransform()->SetPosition({0, 13, -13});
    camera->GetTransform()->LookAt(glm::vec3(0, 0, 0.5f));
    auto* sun = world.CreateGameObject("Sun");
    sun->AddComponent<engine::Light>();
    sun->GetTransform()->SetEulerAngles({55, -35, 0});

    const auto ground = engine::Material::Create(Color::FromBytes(128, 200, 110));
    const auto wall = engine::Material::Create(Color::FromBytes(90, 140, 200));
    // One unit thick and centred at -0.5, so its top lies at y 0. BallStart's height of 0.5 equals
    // the ball's radius, which sets it down right on the floor.
    Block(world, "Floor", {0, -0.5f, 0}, {12, 1, 16}, ground);
    // Half a unit thick and centred 6.25 out, so the inner face is at 6, exactly the floor's edge.
    // The end walls meet the floor at 8 in the same way.
    Block(world, "WallLeft", {-6.25f, 0.5f, 0}, {0.5f, 1, 16}, wall);
    Block(world, "WallRight", {6.25f, 0.5f, 0}, {0.5f, 1, 16}, wall);
    // 13 wide, to cover the 12 of the floor and both side walls' thickness, leaving no gap at the
    // corners.
    Block(world, "WallNear", {0, 0.5f, -8.25f}, {13, 1, 0.5f}, wall);
    Block(world, "WallFar", {0, 0.5f, 8.25f}, {13, 1, 0.5f}, wall);

    auto* ring = world.CreateGameObject("Goal");
    // Raised slightly so the ring is not centred on the floor's surface. It gets no collider, so
    // the ball rolls through it, and its scale follows GoalRadius, so the drawing changes along
    // with the win test.
    ring->GetTransform()->SetPosition(GoalCentre + glm::vec3(0, 0.05f, 0));
    ring->GetTransform()->SetLocalScale(glm::vec3(GoalRadius * 2));
    ring->AddComponent<engine::MeshRenderer>(engine::Primitives::Shared(engine::PrimitiveType::Torus),
                                             engine::Material::Create(Color::FromBytes(255, 205, 90)));

    auto* ball = world.CreateGameObject("Ball");
    ball->GetTransform()->SetPosition(BallStart);
    ball->AddComponent<engine::MeshRenderer>(engine::Primitives::Shared(engine::PrimitiveType::Sphere),
                                             engine::Material::Create(Color::FromBytes(240, 70, 70)));
    ball->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
    auto* body = ball->AddComponent<engine::Rigidbody>();
    body->SetMass(1);
    body->SetAngularDrag(0.5f);
    ball->AddComponent<SteeredBall>();
    return ball;
}

int RunTemplateGame(const TemplateOptions& options, TemplateRun* result) {
    // The folder has to be chosen before the settings and the service's database are used, as both
    // live in it.
    if (!options.dataDir.empty())
        engine::DataFolder::Set(options.dataDir);
    engine::DeviceSettings::Reset();
    engine::ClassState::ResetAll();

    // The local service, in this process, with its database in the data folder.
    TavloGM::TavGmDeploymentSettings deployment;
    deployment.gameId = kGameId;
    // A new key for each run, handed to the client and the service alike.
    deployment.secretKey = gmservice::NewSecretKey();
    deployment.applicationVersion = "1.0";
    deployment.storeIdentifier = "com.example.templategame";
    gmservice::ServiceConfig config;
    std::string error;
    std::unique_ptr<gmservice::GmService> service;
    // If either step fails, service stays null and error holds the reason, so one branch handles
    // both. The configuration is moved into the service and must not be used afterwards.
    if (gmservice::ConfigForGame(kGameId, deployment.secretKey, kGameSettings, "", config, error))
        service = gmservice::StartLocalService(engine::DataFolder::Get(), std::move(config), error);
    if (!service) {
        engine::Log::Errorf("template: the local service did not start: {}", error);
        return 1;
    }
    deployment.serviceUrl = service->BaseUrl();

    // Declared outside the block below so that it outlives the platform and the renderer, which
    // are built on it.
    std::unique_ptr<engine::Window> window;
    if (!options.headless) {
        engine::WindowOptions windowOptions;
        windowOptions.title = "Template game";
        windowOptions.width = options.width;
        windowOptions.height = options.height;
        windowOptions.offscreen = options.offscreen;
        window = engine::Window::Create(windowOptions, &error);
        if (!window) {
            engine::Log::Errorf("template: {} (run with --headless to simulate without a window)", error);
            return 1;
        }
    }
    // The null test comes first because a headless run has no window to ask. A visible window
    // without autoplay gets no RunBound and runs until it is closed.
    const bool endsByItself = !window || window->Offscreen() || options.autoplay;

    int status = 0;
    TemplateRun run;
    {
        // Declared first, so it is destroyed last, after the screenshot taker, renderer and
        // platform that refer to it.
        engine::World world;
        engine::Platform platform(world, window.get());
        std::unique_ptr<engine::Renderer> renderer;
        std::unique_ptr<engine::ScreenshotTaker> shots;
        if (window) {
            renderer = std::make_unique<engine::Renderer>(world, *window);
            engine::UiBridge::Install(world);
            if (!options.screenshotDir.empty()) {
                std::filesystem::create_directories(options.screenshotDir);
                shots = std::make_unique<engine::ScreenshotTaker>(*renderer, options.screenshotDir.string(),
                                                                  options.screenshotEvery, 0);
                // The world is given a raw pointer while shots keeps ownership, hence the
                // RemoveSystem call after the loop, before shots is destroyed.
                world.AddSystem(shots.get());
            }
        } else {
            // With no window to supply a size, it is set by hand. ScriptedFinger works out its
            // press point from the screen size, and the UI needs one for its layout.
            world.Service<engine::Screen>().SetResolution(options.width, options.height, false);
            engine::ui::UiSystem::Of(world).SetScreen(options.width, options.height, 160);
        }
        world.Service<engine::Screen>().SetTargetFrameRate(60);

        engine::GameObject* ball = BuildLevel(world);
        auto* level = world.CreateGameObject("Level")->AddComponent<LevelController>();
        level->ball = ball->GetTransform();
        BuildScreens(level);
        if (options.autoplay) {
            auto* finger = world.CreateGameObject("ScriptedFinger")->AddComponent<ScriptedFinger>();
            finger->ball = ball->GetTransform();
            finger->won = &level->won;
        }

        // The client and the analytics fan-out, on one object made active once both are on it.
        engine::GameObject* client = world.CreateGameObject("TavGm");
        client->SetActive(false);
        client->AddComponent<TavloGames::TavGmController>(deployment);
        client->AddComponent<TavloAnalytics::TavAnalyticsController>();
        client->SetActive(true);

        if (window) {
            auto build = std::make_shared<engine::debug::OptionsContainer>();
            build->AddReadOnly("Build", "Version", [] { return engine::Application::Version(); });
            engine::debug::DebugOptionsService::Of(world).AddContainer(build);
            engine::debug::DebugPanel::Create();
        }

        RunBound* bound = nullptr;
        if (endsByItself) {
            bound = world.CreateGameObject("RunBound")->AddComponent<RunBound>();
            bound->level = level;
            bound->autoplay = options.autoplay;
            bound->limitSeconds = options.timeLimitSeconds;
        }
        // The result is not checked here: if the panel does not open, RunBound finds no active
        // panel and the run fails at its time limit.
        TavloNavigation::Nav::Panel()->Open(kHudPanel);

        engine::RunOptions loop;
        loop.fixedFrameSeconds = 1.0 / 60.0;  // every frame the same step: runs repeat
        engine::RunPlayerLoop(world, loop);

        // Copied while the world and the client's state still exist; level and the panel pointers
        // are no use after this block.
        run.playerId = TavloGM::TavGm::PlayerId();
        run.wins = engine::DeviceSettings::GetInt(WinsKey);
        run.levelWon = level->won;
        run.popupShown = level->popupOpened;
        if (auto* panel = TavloNavigation::Nav::Panel()->ActivePanelView())
            run.panel = panel->GetGameObject()->Name();
        // Quitting early fails the run too, for example when an autoplay window is closed before
        // the win. A run without RunBound keeps status 0.
        if (bound && !bound->finished) {
            engine::Log::Errorf("template: the run did not finish within {} s (initialised: {}, won: {})",
                                options.timeLimitSeconds, run.playerId != 0, run.levelWon);
            status = 1;
        }
        if (shots)
            world.RemoveSystem(shots.get());
        engine::DeviceSettings::Save();
        engine::ClassState::ResetAll();
    }
    engine::DeviceSettings::Reset();
    // Stopped after the world is gone, so the service is there for as long as the client is.
    service->Stop();
    engine::Log::Infof("template: player {}, {} win(s) on this device", run.playerId, run.wins);
    // Filled in for failed runs as well, but left untouched when the service or the window could
    // not be started.
    if (result)
        *result = run;
    return status;
}

}  // namespace templategame
