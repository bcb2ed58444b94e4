#pragma once
// The figure scene of the engine demo: a jointed figure made of primitives on a humanoid rig,
// with an animator (idle and run), an active ragdoll and hands reaching for two moving spheres,
// watched by the main camera through two virtual cameras it blends between.
//
// A director runs the show on a loop: the figure stands and reaches, the close camera takes
// over, the figure runs a lap of the floor, goes limp and falls as a ragdoll, the wide camera
// comes back and the figure gets up again. Keys take over from the loop: R switches between
// animation and ragdoll, Space between standing and running, C between the two cameras.

#include <string>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace engine {
class World;
class GameObject;
class Transform;
class HumanoidRig;
class Animator;
class ActiveRagdoll;
class CameraBrain;
class VirtualCamera;
class Camera;
}  // namespace engine

namespace demo {

struct FigureScene;

// Runs the show (see above) on the figure's body object, and answers the IK callback with the
// hand goals.
class FigureDirector : public engine::Component {
public:
    explicit FigureDirector(bool autoPlay) : _autoPlay(autoPlay) {}

    // How far short of a target's centre the wrist stops (the hand covers the rest).
    static constexpr float kHandReach = 0.12f;

    bool AutoPlay() const { return _autoPlay; }
    bool Running() const { return _running; }
    bool Ragdolled() const { return _ragdolled; }
    bool CloseCameraWanted() const { return _close; }
    // Seconds into the current loop of the show.
    float ShowTime() const { return _time; }

    // What the keys do (each also stops the timed show).
    void SetRunning(bool running);
    void SetRagdolled(bool ragdolled);
    void SetCloseCamera(bool close);

    void Update() override;
    void OnAnimatorIK(int layerIndex) override;

    // Takes the scene's pieces; the targets circle about where they are now.
    void Bind(const FigureScene& scene);

private:
    void RunShow(float previous, float now);
    void MoveAlongLap(float dt);
    void UpdateMapping(float dt);

    bool _autoPlay;
    bool _running = false;
    bool _ragdolled = false;
    bool _close = false;
    float _time = 0;
    float _lap = 0;       // radians travelled round the lap
    float _ikWeight = 1;  // hands on their targets, eased off while running
    float _mapping = 0;   // the shown mapping weight, eased towards the wanted one
    glm::vec3 _home{0};
    engine::Animator* _animator = nullptr;
    engine::ActiveRagdoll* _ragdoll = nullptr;
    engine::Transform* _leftTarget = nullptr;
    engine::Transform* _rightTarget = nullptr;
    engine::VirtualCamera* _closeCamera = nullptr;
    glm::vec3 _leftAnchor{0};  // centres of the targets' circles, in the body's space
    glm::vec3 _rightAnchor{0};
};

// What the scene built, for the demo's labels and for tests.
struct FigureScene {
    engine::GameObject* figure = nullptr;  // the body object the rig hangs under; moves when running
    engine::HumanoidRig* rig = nullptr;
    engine::Animator* animator = nullptr;
    engine::ActiveRagdoll* ragdoll = nullptr;
    engine::Transform* leftTarget = nullptr;  // the spheres the hands reach for
    engine::Transform* rightTarget = nullptr;
    engine::CameraBrain* brain = nullptr;
    engine::Camera* camera = nullptr;
    engine::VirtualCamera* wideCamera = nullptr;
    engine::VirtualCamera* closeCamera = nullptr;
    FigureDirector* director = nullptr;
};

struct FigureSceneOptions {
    bool autoPlay = true;  // run the timed show; keys still take over
};

// Builds sky, sun, a floor with a collider, the figure, its targets and both virtual cameras, and
// puts a camera brain on `mainCamera` (which must hold an engine::Camera). Returns the handles.
FigureScene BuildFigureScene(engine::World& world, engine::GameObject* mainCamera,
                             const FigureSceneOptions& options = {});

// A line describing what the figure and the camera are doing now.
std::string DescribeFigureScene(const FigureScene& scene);

// The timed show, in seconds from the start of each loop.
namespace FigureTimeline {
inline constexpr float kCloseCameraAt = 2.0f;  // the close camera is activated
inline constexpr float kRunAt = 3.0f;          // the figure starts its lap
inline constexpr float kStopAt = 6.5f;         // back home, it slows to idle
inline constexpr float kRagdollAt = 7.0f;      // muscles go limp, the ragdoll is shown
inline constexpr float kWideCameraAt = 8.0f;   // the wide camera comes back
inline constexpr float kGetUpAt = 9.5f;        // muscles on, the animation takes the figure back
inline constexpr float kGetUpSeconds = 1.0f;   // how long the mapping weight takes back to 0
inline constexpr float kLoop = 12.0f;
inline constexpr float kCameraBlendSeconds = 1.5f;
}  // namespace FigureTimeline

}  // namespace demo
