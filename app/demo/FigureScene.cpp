#include "app/demo/FigureScene.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <fmt/format.h>
#include <glm/gtc/constants.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/anim/ActiveRagdoll.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderSettings.h"

namespace demo {
namespace {

using engine::Color;
using engine::HumanBodyBones;

constexpr float kLapRadius = 1.3f;
constexpr float kTargetCircle = 0.12f;  // radius of the targets' circles

// Shows the brain's lens on the renderer's camera. The brain itself writes the camera object's
// pose; this runs after it (it is added to the object after the brain).
class BrainLens : public engine::Component {
public:
    void LateUpdate() override {
        auto* brain = GetComponent<engine::CameraBrain>();
        auto* camera = GetComponent<engine::Camera>();
        if (!brain || !camera)
            return;
        camera->SetFieldOfView(brain->Lens().fieldOfView);
        camera->SetNearClipPlane(brain->Lens().nearClipPlane);
        camera->SetFarClipPlane(brain->Lens().farClipPlane);
    }
};

// A piece of the figure's body: a mesh placed in world space on the rest pose, then hung under the
// bone so it follows whatever the bone shows (animation or ragdoll).
void Attach(engine::World& world, engine::Transform* bone, const char* name,
            std::shared_ptr<const engine::Mesh> mesh, std::shared_ptr<engine::Material> material,
            const glm::vec3& position, const glm::quat& rotation) {
    auto* piece = world.CreateGameObject(name);
    piece->AddComponent<engine::MeshRenderer>(std::move(mesh), std::move(material));
    piece->GetTransform()->SetPositionAndRotation(position, rotation);
    piece->GetTransform()->SetParent(bone, true);
}

// A capsule from one point to another (world space, rest pose), hung under `bone`.
void Limb(engine::World& world, engine::Transform* bone, const glm::vec3& from, const glm::vec3& to,
          float radius, std::shared_ptr<engine::Material> material) {
    const glm::vec3 along = to - from;
    const float length = glm::length(along);
    if (length < 1e-4f)
        return;
    Attach(world, bone, "Limb", engine::Primitives::Capsule(radius, length + radius * 2.0f, 14, 4),
           std::move(material), (from + to) * 0.5f, glm::rotation(glm::vec3(0, 1, 0), along / length));
}

void BuildFigureBody(engine::World& world, engine::HumanoidRig& rig) {
    auto shirt = engine::Material::Create(Color::FromBytes(255, 150, 60));
    auto trousers = engine::Material::Create(Color::FromBytes(60, 90, 170));
    auto skin = engine::Material::Create(Color::FromBytes(250, 210, 170));
    auto shoes = engine::Material::Create(Color::FromBytes(50, 45, 50));
    auto eyes = engine::Material::Create(Color::FromBytes(30, 30, 40));
    const glm::quat none{1, 0, 0, 0};
    auto bone = [&rig](HumanBodyBones b) { return rig.GetBone(b); };
    auto at = [&rig](HumanBodyBones b) { return rig.GetBone(b)->Position(); };

    // Pelvis and trunk.
    Limb(world, bone(HumanBodyBones::Hips), at(HumanBodyBones::LeftUpperLeg),
         at(HumanBodyBones::RightUpperLeg), 0.11f, trousers);
    Limb(world, bone(HumanBodyBones::Hips), at(HumanBodyBones::Hips), at(HumanBodyBones::Spine), 0.12f,
         trousers);
    Limb(world, bone(HumanBodyBones::Spine), at(HumanBodyBones::Spine), at(HumanBodyBones::Chest), 0.12f,
         shirt);
    Limb(world, bone(HumanBodyBones::Chest), at(HumanBodyBones::Chest) + glm::vec3(0, 0.04f, 0),
         at(HumanBodyBones::Neck) - glm::vec3(0, 0.06f, 0), 0.14f, shirt);
    Limb(world, bone(HumanBodyBones::Chest), at(HumanBodyBones::LeftUpperArm),
         at(HumanBodyBones::RightUpperArm), 0.06f, shirt);
    Limb(world, bone(HumanBodyBones::Neck), at(HumanBodyBones::Neck), at(HumanBodyBones::Head), 0.045f, skin);

    // Head with eyes, so where it faces shows.
    const glm::vec3 headCentre = at(HumanBodyBones::Head) + glm::vec3(0, 0.1f, 0);
    Attach(world, bone(HumanBodyBones::Head), "Head", engine::Primitives::Sphere(0.13f), skin, headCentre,
           none);
    for (float side : {-1.0f, 1.0f})
        Attach(world, bone(HumanBodyBones::Head), "Eye", engine::Primitives::Sphere(0.025f, 10, 8), eyes,
               headCentre + glm::vec3(side * 0.045f, 0.02f, 0.115f), none);

    // Arms, legs, hands and feet.
    const HumanBodyBones arms[2][3] = {
        {HumanBodyBones::LeftUpperArm, HumanBodyBones::LeftLowerArm, HumanBodyBones::LeftHand},
        {HumanBodyBones::RightUpperArm, HumanBodyBones::RightLowerArm, HumanBodyBones::RightHand}};
    const HumanBodyBones legs[2][3] = {
        {HumanBodyBones::LeftUpperLeg, HumanBodyBones::LeftLowerLeg, HumanBodyBones::LeftFoot},
        {HumanBodyBones::RightUpperLeg, HumanBodyBones::RightLowerLeg, HumanBodyBones::RightFoot}};
    for (const auto& arm : arms) {
        Limb(world, bone(arm[0]), at(arm[0]), at(arm[1]), 0.055f, shirt);
        Limb(world, bone(arm[1]), at(arm[1]), at(arm[2]), 0.045f, skin);
        const glm::vec3 out = glm::normalize(at(arm[2]) - at(arm[1]));
        Attach(world, bone(arm[2]), "Hand", engine::Primitives::Sphere(0.06f, 12, 8), skin,
               at(arm[2]) + out * 0.05f, none);
    }
    for (const auto& leg : legs) {
        Limb(world, bone(leg[0]), at(leg[0]), at(leg[1]), 0.075f, trousers);
        Limb(world, bone(leg[1]), at(leg[1]), at(leg[2]), 0.06f, trousers);
        const glm::vec3 foot = at(leg[2]);
        Attach(world, bone(leg[2]), "Foot", engine::Primitives::RoundedBox({0.11f, 0.08f, 0.24f}, 0.03f),
               shoes, glm::vec3(foot.x, std::max(foot.y - 0.07f, 0.04f), foot.z + 0.06f), none);
    }
}

// Eases a value towards a target at `rate` per second.
float Approach(float value, float target, float rate, float dt) {
    const float step = rate * dt;
    return value < target ? std::min(target, value + step) : std::max(target, value - step);
}

}  // namespace

void FigureDirector::Bind(const FigureScene& scene) {
    _animator = scene.animator;
    _ragdoll = scene.ragdoll;
    _leftTarget = scene.leftTarget;
    _rightTarget = scene.rightTarget;
    _closeCamera = scene.closeCamera;
    _leftAnchor = _leftTarget->LocalPosition();
    _rightAnchor = _rightTarget->LocalPosition();
    _home = GetTransform()->Position();
}

void FigureDirector::SetRunning(bool running) {
    _autoPlay = false;
    _running = running;
    if (running)
        _ragdolled = false;
}

void FigureDirector::SetRagdolled(bool ragdolled) {
    _autoPlay = false;
    _ragdolled = ragdolled;
    if (ragdolled)
        _running = false;
}

void FigureDirector::SetCloseCamera(bool close) {
    _autoPlay = false;
    _close = close;
}

void FigureDirector::RunShow(float previous, float now) {
    using namespace FigureTimeline;
    auto reached = [&](float at) { return previous < at && now >= at; };
    if (reached(0.0f)) {
        _running = false;
        _ragdolled = false;
        _close = false;
    }
    if (reached(kCloseCameraAt))
        _close = true;
    if (reached(kRunAt)) {
        _running = true;
        _lap = 0;
    }
    if (reached(kStopAt))
        _running = false;
    if (reached(kRagdollAt))
        _ragdolled = true;
    if (reached(kWideCameraAt))
        _close = false;
    if (reached(kGetUpAt))
        _ragdolled = false;
}

void FigureDirector::MoveAlongLap(float dt) {
    using namespace FigureTimeline;
    // One lap in the time the show gives it; keys may run more laps.
    const float speed = glm::two_pi<float>() / (kStopAt - kRunAt);
    if (_running) {
        _lap += speed * dt;
        if (_autoPlay)
            _lap = std::min(_lap, glm::two_pi<float>());
    } else if (!_ragdolled && _lap > 0) {
        // Stopped part way (a key): finish the lap at a walk so the figure is home again.
        _lap = std::min(_lap + speed * 0.35f * dt, glm::two_pi<float>());
    }
    // Home again: the lap starts over (the timed show holds its single lap until it stops).
    if (_lap >= glm::two_pi<float>() && !(_autoPlay && _running))
        _lap = 0;
    // The lap is a circle through home, starting along the figure's forward (+Z) and curving right.
    GetTransform()->SetPosition(_home + kLapRadius * glm::vec3(1.0f - std::cos(_lap), 0, std::sin(_lap)));
    GetTransform()->SetEulerAngles({0, glm::degrees(_lap), 0});
}

void FigureDirector::UpdateMapping(float dt) {
    using namespace FigureTimeline;
    // Falling is quick; getting up takes the animation over gently.
    if (_ragdolled)
        _mapping = Approach(_mapping, 1.0f, 5.0f, dt);
    else
        _mapping = Approach(_mapping, 0.0f, 1.0f / kGetUpSeconds, dt);
    const float shown = _mapping * _mapping * (3.0f - 2.0f * _mapping);
    // The muscles stay limp until the animation has fully taken over, so getting up is a blend from
    // where the body lies rather than the bodies springing back first.
    _ragdoll->SetAllMuscleWeights(_ragdolled || _mapping > 0.0f ? 0.0f : 1.0f);
    _ragdoll->SetMappingWeight(shown);
}

void FigureDirector::Update() {
    if (!_animator)
        return;  // not bound to a scene
    const float dt = engine::Time::DeltaTime();
    const engine::Input& input = engine::Input::Current();
    if (input.GetKeyDown(engine::Key::R))
        SetRagdolled(!_ragdolled);
    if (input.GetKeyDown(engine::Key::Space))
        SetRunning(!_running);
    if (input.GetKeyDown(engine::Key::C))
        SetCloseCamera(!_close);

    if (_autoPlay) {
        float previous = _time;
        _time += dt;
        if (_time >= FigureTimeline::kLoop) {
            _time -= FigureTimeline::kLoop;
            previous = -1.0f;
        }
        RunShow(previous, _time);
    }

    const bool wantRun = _running && !_ragdolled;
    const engine::AnimatorStateInfo state = _animator->GetCurrentAnimatorStateInfo(0);
    const engine::AnimatorStateInfo next = _animator->GetNextAnimatorStateInfo(0);
    const bool towardsRun = _animator->IsInTransition(0) ? next.IsName("Run") : state.IsName("Run");
    if (wantRun != towardsRun)
        _animator->CrossFadeInFixedTime(wantRun ? "Run" : "Idle", 0.3f);

    if (!_ragdolled)
        MoveAlongLap(dt);
    UpdateMapping(dt);
    if (_closeCamera->Enabled() != _close)
        _closeCamera->SetEnabled(_close);

    // Hands on the targets while standing; off while running or limp.
    _ikWeight = Approach(_ikWeight, !_running && !_ragdolled ? 1.0f : 0.0f, 3.0f, dt);
    const float t = static_cast<float>(engine::Time::TimeSinceStart()) * 1.7f;
    _leftTarget->SetLocalPosition(
        _leftAnchor + kTargetCircle * glm::vec3(-0.6f * std::cos(t), std::sin(t), 0.8f * std::cos(t)));
    _rightTarget->SetLocalPosition(_rightAnchor + kTargetCircle * glm::vec3(0.6f * std::cos(t + 2.2f),
                                                                            std::sin(t + 2.2f),
                                                                            0.8f * std::cos(t + 2.2f)));
}

void FigureDirector::OnAnimatorIK(int layerIndex) {
    if (layerIndex != 0 || !_animator)
        return;
    // The goal is the wrist: it stops short of the sphere, on the line from the shoulder, so the
    // hand closes on the sphere instead of swallowing it.
    auto reach = [this](engine::AvatarIKGoal goal, HumanBodyBones shoulder, const engine::Transform* target) {
        const glm::vec3 from = _animator->GetBoneTransform(shoulder)->Position();
        const glm::vec3 to = target->Position();
        const glm::vec3 along = to - from;
        const float length = glm::length(along);
        _animator->SetIKPosition(goal, length > kHandReach ? to - along / length * kHandReach : to);
        _animator->SetIKPositionWeight(goal, _ikWeight);
    };
    reach(engine::AvatarIKGoal::LeftHand, HumanBodyBones::LeftUpperArm, _leftTarget);
    reach(engine::AvatarIKGoal::RightHand, HumanBodyBones::RightUpperArm, _rightTarget);
}

FigureScene BuildFigureScene(engine::World& world, engine::GameObject* mainCamera,
                             const FigureSceneOptions& options) {
    FigureScene scene;
    auto& settings = engine::RenderSettings::Of(world);
    settings.SetSkybox(engine::Material::CreateSky(Color::FromBytes(96, 140, 230),
                                                   Color::FromBytes(226, 222, 240),
                                                   Color::FromBytes(180, 190, 215), 0.7f));
    auto* sun = world.CreateGameObject("Sun");
    sun->AddComponent<engine::Light>();
    sun->GetTransform()->SetEulerAngles({50, 150, 0});

    // The floor, with a collider the ragdoll lands on.
    const glm::vec3 floorSize{9, 1, 9};
    auto floorMaterial = engine::Material::Create(Color::White());
    floorMaterial->SetMainTexture(
        engine::Texture2D::Checker(64, 2, Color::FromBytes(210, 214, 226), Color::FromBytes(180, 186, 204)));
    floorMaterial->SetMainTextureScale({5, 5});
    auto* floor = world.CreateGameObject("Floor");
    floor->AddComponent<engine::MeshRenderer>(engine::Primitives::RoundedBox(floorSize, 0.3f), floorMaterial);
    floor->AddComponent<engine::BoxCollider>()->SetSize(floorSize);
    floor->GetTransform()->SetPosition({kLapRadius, -0.5f, 0});

    // The figure: rig, body pieces, animator with idle and run, IK on the base layer, ragdoll.
    scene.figure = world.CreateGameObject("Figure");
    scene.rig = engine::HumanoidRig::Build(scene.figure);
    BuildFigureBody(world, *scene.rig);
    scene.animator = scene.figure->AddComponent<engine::Animator>();
    scene.animator->AddState(0, "Idle", engine::ProceduralClips::Idle());
    scene.animator->AddState(0, "Run", engine::ProceduralClips::Run());
    scene.animator->SetIKPass(0, true);

    // Two spheres in front of the shoulders for the hands to reach; they ride with the figure.
    auto targetMaterial = engine::Material::Create(Color::FromBytes(80, 230, 160));
    targetMaterial->SetColor("_EmissionColor", Color(0.1f, 0.3f, 0.2f));
    auto target = [&](HumanBodyBones shoulder, const char* name) {
        const glm::vec3 at =
            scene.figure->GetTransform()->InverseTransformPoint(scene.rig->GetBone(shoulder)->Position());
        auto* go = world.CreateGameObject(name, scene.figure->GetTransform());
        go->AddComponent<engine::MeshRenderer>(engine::Primitives::Shared(engine::PrimitiveType::Sphere),
                                               targetMaterial);
        go->GetTransform()->SetLocalScale(glm::vec3(0.12f));
        go->GetTransform()->SetLocalPosition(at + glm::vec3(at.x > 0 ? 0.08f : -0.08f, -0.12f, 0.3f));
        return go->GetTransform();
    };
    scene.leftTarget = target(HumanBodyBones::LeftUpperArm, "Left Hand Target");
    scene.rightTarget = target(HumanBodyBones::RightUpperArm, "Right Hand Target");

    scene.ragdoll = engine::ActiveRagdoll::Build(*scene.rig);
    scene.director = scene.figure->AddComponent<FigureDirector>(options.autoPlay);

    // The virtual cameras: a fixed wide view of the floor, and a close one that tracks the figure
    // from the same side.
    auto* wideObject = world.CreateGameObject("Wide Camera");
    wideObject->GetTransform()->SetPosition({kLapRadius * 0.45f, 2.0f, 4.8f});
    wideObject->GetTransform()->LookAt(glm::vec3(kLapRadius * 0.45f, 0.75f, 0));
    scene.wideCamera = wideObject->AddComponent<engine::VirtualCamera>();
    scene.wideCamera->SetFieldOfView(50);

    auto* closeObject = world.CreateGameObject("Close Camera");
    scene.closeCamera = closeObject->AddComponent<engine::VirtualCamera>();
    scene.closeCamera->SetFollow(scene.figure->GetTransform());
    scene.closeCamera->SetFollowOffset({0.7f, 1.5f, 3.0f});
    scene.closeCamera->SetDamping(glm::vec3(0.3f));
    scene.closeCamera->SetLookAt(scene.rig->GetBone(HumanBodyBones::Hips));
    scene.closeCamera->SetLookAtDamping(0.15f);
    scene.closeCamera->SetFieldOfView(40);
    scene.closeCamera->SetEnabled(false);

    scene.camera = mainCamera->GetComponent<engine::Camera>();
    scene.brain = mainCamera->AddComponent<engine::CameraBrain>();
    scene.brain->SetDefaultBlend(
        {engine::CameraBlendDefinition::Style::EaseInOut, FigureTimeline::kCameraBlendSeconds});
    mainCamera->AddComponent<BrainLens>();

    scene.director->Bind(scene);
    return scene;
}

std::string DescribeFigureScene(const FigureScene& scene) {
    const FigureDirector& d = *scene.director;
    std::string figure = "Animation: <b>Idle</b>, hands on targets";
    if (d.Ragdolled())
        figure = "<color=#FF9A7A>Ragdoll</color>";
    else if (scene.ragdoll->MappingWeight() > 0.0f)
        figure = "Getting up: ragdoll to animation";
    else if (d.Running())
        figure = "Animation: <b>Run</b>";
    std::string camera =
        scene.brain->ActiveVirtualCamera() == scene.closeCamera ? "Close camera" : "Wide camera";
    if (scene.brain->IsBlending())
        camera +=
            fmt::format(" <color=#FFE08A>(blending {:.0f}%)</color>", scene.brain->BlendProgress() * 100.0f);
    return fmt::format("{}\nMapping weight {:.2f}  {}", figure, scene.ragdoll->MappingWeight(), camera);
}

}  // namespace demo
