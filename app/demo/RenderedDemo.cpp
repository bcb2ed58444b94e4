/*
 * Opens or borrows a window, builds one of two showcase scenes, plays it and logs frame timings
 * and draw numbers. The food scene is made by BuildScene and then BuildUi, in that order because
 * the UI looks up scene objects by name; the figure scene comes from BuildFigureDemo. Small
 * components drive the motion in Update, and the HUD labels refresh in LateUpdate. An offscreen
 * food run gets a scripted finger in place of a user, and recorded or offscreen runs use a fixed
 * time step. The confetti system is shared by a timer, a button and the debug panel.
 */
#include "app/demo/RenderedDemo.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include <fmt/format.h>

#include <glm/gtc/constants.hpp>
#include "app/demo/FigureScene.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/debug/DebugPanel.h"
#include "engine/debug/OptionsContainer.h"
#include "engine/log/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderScene.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenshotTaker.h"
#include "engine/render/TextLabel.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/UiBridge.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiObjects.h"

namespace demo {
namespace {

using engine::Color;
using engine::PrimitiveType;

// Rolls the sphere around a figure of eight; the joystick or the arrow keys push it off its path.
class Roller : public engine::Component {
public:
    engine::ui::Joystick* joystick = nullptr;
    void Update() override {
        _phase += engine::Time::DeltaTime() * 0.6f;
        const engine::Input& input = engine::Input::Current();
        glm::vec3 push{0};
        if (input.GetKey(engine::Key::Left))
            push.x -= 1;
        if (input.GetKey(engine::Key::Right))
            push.x += 1;
        if (input.GetKey(engine::Key::Up))
            push.z += 1;
        if (input.GetKey(engine::Key::Down))
            push.z -= 1;
        // Adds the first finger's drag from where it went down. Screen y grows downwards, so the
        // subtraction is reversed to make an upward drag push away from the camera. A drag of 100
        // pixels to the right gives 100 * 0.01 = 1, as much as one arrow key, and keys and touch
        // add up.
        if (input.TouchCount() > 0) {
            const engine::Touch& touch = input.GetTouch(0);
            push += glm::vec3(touch.position.x - touch.pressPosition.x, 0,
                              touch.pressPosition.y - touch.position.y) *
                    0.01f;
        }
        // The push is a speed, not a position: holding one key moves the offset 3 units a second.
        // Nothing pulls the offset back, so the ball goes on circling around the place it was
        // pushed to.
        _offset += push * engine::Time::DeltaTime() * 3.0f;
        // The z term runs at twice the phase of x, which makes the path cross itself in the
        // middle. At a phase of 1.57 x is 3.2 and z is 0.5, one end of the eight. A full round
        // takes 6.28 / 0.6, about 10.5 s.
        const glm::vec3 path{std::sin(_phase) * 3.2f, 0.6f, std::sin(_phase * 2) * 1.6f + 0.5f};
        GetTransform()->SetPosition(path + _offset);
        GetTransform()->Rotate({engine::Time::DeltaTime() * 180.0f, 0, 0});
    }

private:
    float _phase = 0;
    glm::vec3 _offset{0};
};

// Turns the food slowly and bobs it, so the instanced batches move every frame.
class Spinner : public engine::Component {
public:
    explicit Spinner(float speed) : _speed(speed) {}
    void Update() override { GetTransform()->Rotate({0, _speed * engine::Time::DeltaTime(), 0}, true); }

private:
    float _speed;
};

// Fires the confetti again every `interval` seconds.
class BurstTimer : public engine::Component {
public:
    explicit BurstTimer(float interval) : _interval(interval) {}
    void Update() override {
        // Counts game time and starts again from 0, so what runs over the interval is dropped. At
        // 60 frames a second a 2.5 s interval fires about every 150 frames. A throw from the
        // button does not reset the count.
        _elapsed += engine::Time::DeltaTime();
        if (_elapsed < _interval)
            return;
        _elapsed = 0;
        auto* particles = GetComponent<engine::ParticleSystem>();
        // Clears flakes still in the air first. With the numbers from BuildScene, a flake of the
        // second burst can live until 0.35 + 2.2 = 2.55 s, just past the 2.5 s interval. The
        // particle system has to sit on the same object.
        particles->Stop(true, engine::ParticleStopBehavior::StopEmittingAndClear);
        particles->Play();
    }

private:
    float _interval;
    float _elapsed = 0;
};

// Opens the link under a click on its text (only http and https links are opened).
class LinkClicks : public engine::Component, public engine::ui::IPointerClickHandler {
public:
    void OnPointerClick(engine::ui::PointerEventData& data) override {
        // Needs a Text on the same object. LinkAt yields nothing when the click misses a link, and
        // the click is then ignored.
        if (auto link = GetComponent<engine::ui::Text>()->LinkAt(data.position))
            engine::Application::OpenURL(*link);
    }
};

// Shows the renderer's numbers of the last frame.
class StatsLabel : public engine::Component {
public:
    // The numbers are those of the last drawn frame, as the current one is still being updated
    // here. The tags in the text count on the rich text that Label switches on.
    void LateUpdate() override {
        const engine::RenderStats& stats = engine::RenderScene::Of(GetWorld()).LastFrameStats();
        GetComponent<engine::ui::Text>()->SetText(
            fmt::format("<b>Nomfare</b> engine demo\n<color=#FFE08A>{}</color> draw calls  "
                        "{} meshes  {} particles",
                        stats.drawCalls, stats.instances, stats.particles));
    }
};

// Puts both anchors on one point, so the size is taken as it is and the position is an offset from
// that point in the parent. The top bar, for example, is anchored at the top centre {0.5, 1} and
// set 62 units below it, 500 wide and 96 high. A box that should stretch with its parent has to
// set its own anchors, as JoystickArea does.
engine::GameObject* UiBox(const char* name, engine::GameObject* parent, glm::vec2 anchor, glm::vec2 position,
                          glm::vec2 size) {
    engine::GameObject* go = engine::ui::CreateUiObject(name, parent);
    engine::ui::Rt(go)->SetAnchors(anchor, anchor);
    engine::ui::Rt(go)->SetAnchoredPosition(position);
    engine::ui::Rt(go)->SetSizeDelta(size);
    return go;
}

engine::ui::Text* Label(engine::GameObject* go, const std::string& text, float size,
                        engine::ui::TextAlignment alignment) {
    auto* label = go->AddComponent<engine::ui::Text>();
    label->SetRichText(true);
    label->SetText(text);
    label->SetFontSize(size);
    label->SetAlignment(alignment);
    label->SetVerticalAlignment(engine::ui::TextVerticalAlignment::Middle);
    return label;
}

// Plays a finger on the joystick in runs nobody can touch (offscreen, recorded): it goes down in
// the lower half, circles for a while and lifts, through the same input path as a real touch.
class ScriptedFinger : public engine::Component {
public:
    void Update() override {
        ++_frame;
        engine::Input& input = engine::Input::Current();
        const engine::Screen& screen = engine::Screen::Current();
        const glm::vec2 centre{screen.Width() * 0.5f, screen.Height() * 0.8f};
        // Each cycle is 240 frames, 4 s at 60 a second: the finger goes down at 20, moves from 21
        // to 199, lifts at 200 and then rests. The counter is raised before use, so the first
        // update is frame 1. Keep the three ranges in step, since a move or a lift belongs to a
        // finger that is already down.
        const int cycle = _frame % 240;
        if (cycle == 20)
            input.PointerDown(kFinger, centre);
        if (cycle > 20 && cycle < 200) {
            // 0.035 radians a frame over 179 moves gives 6.265, just short of a full turn of
            // 6.283. The sine is negated because screen y grows downwards, so the finger starts on
            // the right and goes up first.
            const float angle = static_cast<float>(cycle - 20) * 0.035f;
            input.PointerMove(kFinger, centre + glm::vec2(std::cos(angle), -std::sin(angle)) * 70.0f);
        }
        if (cycle == 200)
            input.PointerUp(kFinger, centre);
        // Open the debug panel for a while, as a tester would with the key.
        if (_frame == 320 || _frame == 400)
            input.KeyDown(engine::kDebugPanelKey);
        if (_frame == 321 || _frame == 401)
            input.KeyUp(engine::kDebugPanelKey);
    }

private:
    static constexpr int kFinger = 1;
    int _frame = 0;
};

// Call this after BuildScene: the joystick is handed to the Roller on Ball, and that step is
// skipped when there is no such object. The callbacks made here keep a reference to the world, so
// the world has to outlive them.
void BuildUi(engine::World& world) {
    engine::UiBridge::Install(world);
    engine::GameObject* canvas = engine::ui::CreateCanvas("Canvas");

    // The lower half of the screen is the joystick's touch area.
    engine::GameObject* area = engine::ui::CreateUiObject("JoystickArea", canvas);
    // Stretched anchors with a zero size delta tie the area to the canvas: full width and the
    // bottom 45 percent of the height.
    engine::ui::Rt(area)->SetAnchors({0, 0}, {1, 0.45f});
    engine::ui::Rt(area)->SetSizeDelta({0, 0});
    area->AddComponent<engine::ui::Image>()->SetColor(Color::Clear());
    engine::GameObject* background = UiBox("Background", area, {0.5f, 0.5f}, {0, -60}, {180, 180});
    auto* backgroundImage = background->AddComponent<engine::ui::Image>();
    backgroundImage->SetShape(engine::ui::ImageShape::Circle);
    backgroundImage->SetColor(Color(1, 1, 1, 0.25f));
    engine::GameObject* handle = UiBox("Handle", background, {0.5f, 0.5f}, {0, 0}, {76, 76});
    auto* handleImage = handle->AddComponent<engine::ui::Image>();
    handleImage->SetShape(engine::ui::ImageShape::Circle);
    handleImage->SetColor(Color(1, 1, 1, 0.7f));
    auto* joystick = area->AddComponent<engine::ui::Joystick>();
    joystick->SetBackground(engine::ui::Rt(background));
    joystick->SetHandle(engine::ui::Rt(handle));
    joystick->SetDeadZone(0.1f);
    if (auto* ball = world.Find("Ball"))
        ball->GetComponent<Roller>()->joystick = joystick;

    // Top bar: a panel with the renderer's numbers.
    engine::GameObject* bar = UiBox("TopBar", canvas, {0.5f, 1}, {0, -62}, {500, 96});
    auto* barImage = bar->AddComponent<engine::ui::Image>();
    barImage->SetShape(engine::ui::ImageShape::RoundedRect);
    barImage->SetColor(Color(0.1f, 0.12f, 0.2f, 0.6f));
    engine::GameObject* stats = UiBox("Stats", bar, {0.5f, 0.5f}, {0, 0}, {470, 84});
    Label(stats, "", 22, engine::ui::TextAlignment::Center)->SetRaycastTarget(false);
    stats->AddComponent<StatsLabel>();

    // A button that throws confetti.
    engine::GameObject* buttonObject = UiBox("BurstButton", canvas, {1, 0}, {-110, 70}, {180, 72});
    auto* buttonImage = buttonObject->AddComponent<engine::ui::Image>();
    buttonImage->SetShape(engine::ui::ImageShape::RoundedRect);
    buttonImage->SetColor(Color::FromBytes(255, 120, 90));
    auto* button = buttonObject->AddComponent<engine::ui::Button>();
    engine::GameObject* caption = UiBox("Caption", buttonObject, {0.5f, 0.5f}, {0, 0}, {170, 60});
    Label(caption, "<b>Confetti!</b>", 28, engine::ui::TextAlignment::Center)->SetRaycastTarget(false);
    // Looks the confetti up by name at each click rather than holding a pointer, so a click does
    // nothing when the object is not there. Clearing before Play lets a click in the middle of a
    // throw start a fresh one.
    button->OnClick.Add([&world] {
        if (auto* confetti = world.Find("Confetti")) {
            auto* particles = confetti->GetComponent<engine::ParticleSystem>();
            particles->Stop(true, engine::ParticleStopBehavior::StopEmittingAndClear);
            particles->Play();
        }
    });

    // The debug options panel (F1, or three fingers): renderer numbers and a few demo knobs.
    auto options = std::make_shared<engine::debug::OptionsContainer>();
    // The options below copy this lambda, since it is a local that ends with BuildUi; a copy still
    // refers to the same world. It returns null when the object is missing, which each caller
    // checks.
    auto confettiSystem = [&world]() -> engine::ParticleSystem* {
        auto* confetti = world.Find("Confetti");
        return confetti ? confetti->GetComponent<engine::ParticleSystem>() : nullptr;
    };
    options->AddReadOnly("Renderer", "Draw calls", [&world] {
        return std::to_string(engine::RenderScene::Of(world).LastFrameStats().drawCalls);
    });
    options->AddReadOnly(
        "Renderer", "Meshes drawn",
        [&world] { return std::to_string(engine::RenderScene::Of(world).LastFrameStats().instances); }, 1);
    options->AddReadOnly(
        "Renderer", "Screen",
        [&world] {
            const engine::Screen& screen = world.Service<engine::Screen>();
            return fmt::format("{} x {}, {:.0f} dpi", screen.Width(), screen.Height(), screen.Dpi());
        },
        2);
    // Reads and changes the first burst alone. Setting 200, for instance, makes a throw of 200 +
    // 60 = 260 flakes, since the second burst keeps its count. With no system or no bursts it
    // shows 0 and ignores edits.
    options
        ->AddInteger(
            "Confetti", "Flakes per burst",
            [confettiSystem] {
                auto* ps = confettiSystem();
                return ps && !ps->Emission().bursts.empty() ? ps->Emission().bursts.front().count : 0;
            },
            [confettiSystem](int value) {
                if (auto* ps = confettiSystem(); ps && !ps->Emission().bursts.empty())
                    ps->Emission().bursts.front().count = value;
            })
        .minValue = 0;
    options->AddAction(
        "Confetti", "Throw now",
        [confettiSystem] {
            if (auto* ps = confettiSystem()) {
                ps->Stop(true, engine::ParticleStopBehavior::StopEmittingAndClear);
                ps->Play();
            }
        },
        1);
    engine::debug::DebugOptionsService::Of(world).AddContainer(options);
    engine::debug::DebugPanel::Create();

    // Rich text with a link.
    engine::GameObject* note = UiBox("Note", canvas, {0, 0}, {190, 70}, {340, 72});
    // Unlike the stats and button labels, this one keeps its default raycast setting, because
    // LinkClicks has to receive the click.
    Label(note,
          "Drag below to roll the ball.\nRead the "
          "<link=\"https://example.org/privacy\"><color=#7FD4FF><b>privacy notes</b></color></link>.",
          21, engine::ui::TextAlignment::Left);
    note->AddComponent<LinkClicks>();
}

// Fills the food scene, with 80 food items in five piles. BuildUi finds Ball and Confetti by these
// names, so rename them in both places.
void BuildScene(engine::World& world) {
    auto& settings = engine::RenderSettings::Of(world);
    settings.SetSkybox(engine::Material::CreateSky(Color::FromBytes(86, 150, 235),
                                                   Color::FromBytes(214, 232, 246),
                                                   Color::FromBytes(175, 198, 220), 0.6f));

    auto* cameraObject = world.CreateGameObject("Main Camera");
    cameraObject->SetTag("MainCamera");
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->SetFieldOfView(55);
    cameraObject->GetTransform()->SetPosition({0, 9.0f, -12.0f});
    // The camera is placed before it is aimed, because the aim depends on its position. From 9 up
    // and 14 back it looks down by about 33 degrees.
    cameraObject->GetTransform()->LookAt(glm::vec3(0, 0, 2.0f));

    auto* sun = world.CreateGameObject("Sun");
    sun->AddComponent<engine::Light>();
    sun->GetTransform()->SetEulerAngles({55, -35, 0});

    // The floor: a checkered rounded slab.
    auto floorMaterial = engine::Material::Create(Color::White());
    floorMaterial->SetMainTexture(
        engine::Texture2D::Checker(64, 2, Color::FromBytes(128, 200, 110), Color::FromBytes(112, 184, 96)));
    floorMaterial->SetMainTextureScale({6, 6});
    auto* floor = world.CreateGameObject("Floor");
    floor->AddComponent<engine::MeshRenderer>(engine::Primitives::RoundedBox({12, 1, 16}, 0.4f),
                                              floorMaterial);
    floor->GetTransform()->SetPosition({0, -0.5f, 1.5f});

    // Piles of food: a few shared meshes, many colours, one instanced batch per mesh.
    const PrimitiveType kinds[] = {PrimitiveType::Torus, PrimitiveType::RoundedBox, PrimitiveType::Capsule,
                                   PrimitiveType::Cone, PrimitiveType::Cylinder};
    const Color colours[] = {Color::FromBytes(245, 140, 180), Color::FromBytes(250, 205, 90),
                             Color::FromBytes(160, 110, 70),  Color::FromBytes(255, 120, 80),
                             Color::FromBytes(150, 200, 255), Color::FromBytes(200, 160, 255)};
    std::vector<std::shared_ptr<engine::Material>> materials;
    for (const Color& c : colours)
        materials.push_back(engine::Material::Create(c));
    const glm::vec3 piles[] = {
        {-3.2f, 0, 5.5f}, {0, 0, 6.5f}, {3.2f, 0, 5.5f}, {-2.9f, 0, -2.0f}, {2.9f, 0, -2.0f}};
    int n = 0;
    for (std::size_t p = 0; p < std::size(piles); ++p) {
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 4; ++col, ++n) {
                auto* item = world.CreateGameObject("Food");
                // The kind depends on pile and row, so a row of four is all one shape and
                // neighbouring rows differ. For pile 4, row 3 this is (4 + 3) % 5 = 2, the
                // capsule.
                const PrimitiveType kind = kinds[(p + static_cast<std::size_t>(row)) % std::size(kinds)];
                auto* renderer = item->AddComponent<engine::MeshRenderer>(
                    engine::Primitives::Shared(kind),
                    materials[static_cast<std::size_t>(n) % materials.size()]);
                (void)renderer;
                const float scale =
                    kind == PrimitiveType::Capsule || kind == PrimitiveType::Cylinder ? 0.3f : 0.55f;
                item->GetTransform()->SetLocalScale(glm::vec3(scale));
                // The lift depends on the mesh: none for the cone, 0.1 for the torus, and as much
                // as the scale for the rest, so 0.3 for a capsule and 0.55 for a rounded box.
                const float lift =
                    kind == PrimitiveType::Cone ? 0.0f : (kind == PrimitiveType::Torus ? 0.1f : scale);
                // Taking off 1.5 centres the grid of four on the pile: the offsets are -1.05,
                // -0.35, 0.35 and 1.05.
                item->GetTransform()->SetPosition(piles[p] +
                                                  glm::vec3((static_cast<float>(col) - 1.5f) * 0.7f, lift,
                                                            (static_cast<float>(row) - 1.5f) * 0.7f));
                // 37 shares no factor with 360, so no two of the 80 items start at the same angle.
                // Item 10 gets 370 % 360 = 10 degrees.
                item->GetTransform()->SetEulerAngles(
                    {kind == PrimitiveType::Torus ? 20.0f : 0.0f, static_cast<float>(n * 37 % 360), 0});
                item->AddComponent<Spinner>(20.0f + static_cast<float>(n % 5) * 12.0f);
            }
        }
    }

    // A floating tag over each pile.
    const char* names[] = {"Donuts", "Cakes", "Sushi", "Tacos", "Pizza"};
    // One index serves both names and piles, so a new pile needs a name too, or the read goes past
    // the end of names. The 16 is the 4 by 4 grid above written out by hand and does not follow
    // changes to it.
    for (std::size_t p = 0; p < std::size(piles); ++p) {
        auto* tag = world.CreateGameObject("Tag");
        tag->GetTransform()->SetPosition(piles[p] + glm::vec3(0, 2.0f, 0));
        auto* label = tag->AddComponent<engine::TextLabel>();
        label->text = fmt::format("{}\n{} left", names[p], 16);
        label->size = 0.45f;
        label->bold = true;
        label->color = Color::FromBytes(255, 250, 235);
    }

    // The sphere that rolls about, with a trail behind it.
    auto* ball = world.CreateGameObject("Ball");
    auto ballMaterial = engine::Material::Create(Color::FromBytes(240, 70, 70));
    ballMaterial->SetColor("_EmissionColor", Color(0.08f, 0.0f, 0.0f));
    ball->AddComponent<engine::MeshRenderer>(engine::Primitives::Shared(PrimitiveType::Sphere), ballMaterial);
    ball->GetTransform()->SetLocalScale(glm::vec3(1.2f));
    ball->AddComponent<Roller>();
    auto* trail = ball->AddComponent<engine::TrailRenderer>();
    trail->time = 0.8f;
    trail->startWidth = 0.7f;
    trail->startColor = Color(1, 1, 1, 0.6f);
    trail->endColor = Color(1, 0.8f, 0.8f, 0);

    // Confetti: a burst of bright flakes thrown up, falling back with gravity.
    auto* confetti = world.CreateGameObject("Confetti");
    confetti->GetTransform()->SetPosition({0, 0.2f, 2.0f});
    auto* particles = confetti->AddComponent<engine::ParticleSystem>();
    auto& main = particles->Main();
    // Not looped, because BurstTimer, the button and the debug panel start each throw. The 2 s
    // duration covers both bursts, at 0 and 0.35 s.
    main.loop = false;
    main.SetDuration(2.0f);
    main.startLifetime = {1.4f, 2.2f};
    main.startSpeed = {5.0f, 8.0f};
    main.startSize = {0.3f, 0.5f};
    main.startColor = {Color::FromBytes(255, 80, 120), Color::FromBytes(80, 200, 255)};
    main.gravityModifier = 0.9f;
    main.simulationSpace = engine::ParticleSimulationSpace::World;
    particles->Emission().rateOverTime = 0;
    // Nothing is emitted over time: a throw is 120 flakes at once and 60 more after 0.35 s, 180 in
    // all. The debug panel can change the first count while the demo runs.
    particles->Emission().bursts = {{0.0f, 120}, {0.35f, 60}};
    particles->Shape().shape = engine::ParticleShape::Cone;
    particles->Shape().angle = 30;
    particles->Shape().radius = 0.4f;
    particles->OverLifetime().colorEnabled = true;
    particles->OverLifetime().startColor = Color::White();
    particles->OverLifetime().endColor = Color(1, 1, 1, 0);
    confetti->AddComponent<BurstTimer>(2.5f);
}

// The figure scene's canvas: what the figure and camera are doing, and the keys.
class FigureLabel : public engine::Component {
public:
    explicit FigureLabel(FigureScene scene) : _scene(scene) {}
    void LateUpdate() override { GetComponent<engine::ui::Text>()->SetText(DescribeFigureScene(_scene)); }

private:
    FigureScene _scene;
};

// Sets up the figure scene with a small canvas of its own. The camera object comes first, because
// BuildFigureScene takes it, and the state label comes after that call, because it shows the scene
// the call returns.
void BuildFigureDemo(engine::World& world, bool autoPlay) {
    auto* cameraObject = world.CreateGameObject("Main Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->AddComponent<engine::Camera>();
    FigureSceneOptions figureOptions;
    figureOptions.autoPlay = autoPlay;
    const FigureScene scene = BuildFigureScene(world, cameraObject, figureOptions);

    engine::UiBridge::Install(world);
    engine::GameObject* canvas = engine::ui::CreateCanvas("Canvas");
    engine::GameObject* bar = UiBox("TopBar", canvas, {0.5f, 1}, {0, -62}, {500, 96});
    auto* barImage = bar->AddComponent<engine::ui::Image>();
    barImage->SetShape(engine::ui::ImageShape::RoundedRect);
    barImage->SetColor(Color(0.1f, 0.12f, 0.2f, 0.6f));
    engine::GameObject* state = UiBox("State", bar, {0.5f, 0.5f}, {0, 0}, {470, 84});
    Label(state, "", 22, engine::ui::TextAlignment::Center)->SetRaycastTarget(false);
    state->AddComponent<FigureLabel>(scene);
    engine::GameObject* keys = UiBox("Keys", canvas, {0.5f, 0}, {0, 50}, {500, 60});
    Label(keys, "<b>R</b> ragdoll   <b>Space</b> run   <b>C</b> camera", 22,
          engine::ui::TextAlignment::Center)
        ->SetRaycastTarget(false);
}

}  // namespace

// Returns 1 for an unknown scene, no window, a screenshot folder that cannot be made, or a count
// of drawn frames that differs from the frames run, and 0 otherwise. The first three are settled
// before the world is built.
int RunRenderedDemo(const RenderedDemoOptions& options) {
    if (options.scene != "food" && options.scene != "figure") {
        engine::Log::Errorf("demo: unknown scene \"{}\" (food or figure)", options.scene);
        return 1;
    }
    engine::WindowOptions windowOptions;
    windowOptions.title = "Nomfare demo";
    windowOptions.width = options.width;
    windowOptions.height = options.height;
    windowOptions.offscreen = options.offscreen;
    std::string error;
    // Filled when the caller gives no window; a window passed in is borrowed and not destroyed
    // here. It is declared outside the world's block so that it outlives the platform and renderer
    // that use it.
    std::unique_ptr<engine::Window> ownWindow;
    engine::Window* window = options.window;
    if (!window) {
        ownWindow = engine::Window::Create(windowOptions, &error);
        window = ownWindow.get();
    }
    if (!window) {
        engine::Log::Errorf("demo: {} (run with --headless to simulate without a window)", error);
        return 1;
    }
    if (!options.screenshotDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options.screenshotDir, ec);
        // A folder that already exists is no error, so ec is tested rather than the return value,
        // which is false in that case.
        if (ec) {
            engine::Log::Errorf("demo: cannot create the screenshot folder {}: {}", options.screenshotDir,
                                ec.message());
            return 1;
        }
    }

    int frames = options.frames;
    if (frames <= 0 && window->Offscreen())
        frames = 600;  // nobody can close an offscreen window
    int status = 0;
    {
        // Locals are destroyed in reverse order, so the screenshot taker, the renderer and the
        // platform go before the world they were given. Keep this order.
        engine::World world;
        engine::Platform platform(world, window);
        engine::Renderer renderer(world, *window);
        std::unique_ptr<engine::ScreenshotTaker> shots;
        if (!options.screenshotDir.empty()) {
            shots = std::make_unique<engine::ScreenshotTaker>(renderer, options.screenshotDir,
                                                              options.screenshotEvery, frames);
            // The world gets a plain pointer while shots keeps ownership, so the taker is removed
            // from the world after the run, before it is destroyed.
            world.AddSystem(shots.get());
        }
        if (options.scene == "figure") {
            BuildFigureDemo(world, true);
        } else {
            BuildScene(world);
            BuildUi(world);
            if (window->Offscreen())
                world.CreateGameObject("ScriptedFinger")->AddComponent<ScriptedFinger>();
        }
        world.Service<engine::Screen>().SetTargetFrameRate(60);

        engine::RunOptions run;
        run.maxFrames = frames;
        // Recorded and offscreen runs advance a fixed 1/60 s per frame so their pictures repeat.
        if (!options.screenshotDir.empty() || window->Offscreen()) {
            // Offscreen runs also switch off pacing, as nobody is watching, while a recorded run
            // in a visible window keeps it. The default 600 offscreen frames are 10 s of game
            // time, however long they take to draw.
            run.fixedFrameSeconds = 1.0 / 60.0;
            run.pace = !window->Offscreen();
        }
        const auto started = std::chrono::steady_clock::now();
        const long long ran = engine::RunPlayerLoop(world, run);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const engine::RenderStats& stats = engine::RenderScene::Of(world).LastFrameStats();
        engine::Log::Infof(
            "demo: {} frames in {:.2f} s ({:.1f} ms a frame); last frame: {} draw calls, {} meshes in {} "
            "batches, {} particles",
            ran, seconds, ran > 0 ? seconds * 1000.0 / static_cast<double>(ran) : 0.0, stats.drawCalls,
            stats.instances, stats.batches, stats.particles);
        // Each frame that ran has to have been drawn as well; a difference makes the exit code 1
        // even though the loop ended normally.
        if (engine::RenderScene::Of(world).RenderedFrames() != ran)
            status = 1;
        if (shots)
            world.RemoveSystem(shots.get());
    }
    return status;
}

}  // namespace demo
