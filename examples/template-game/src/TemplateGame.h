#pragma once
// A small game on the Nomfare libraries, meant to be copied as the start of a new one: a blank
// level with a ball the player rolls by dragging a finger (or the arrow keys) into a ring, a HUD
// panel and a level-complete popup opened through the navigation library, the game-management
// client initialising against the local service started in this process and sending the level as
// one progress step, an analytics event through the fan-out and a saved stat (the wins so far).

#include <cstdint>
#include <filesystem>
#include <string>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace engine {
class World;
class Rigidbody;
}  // namespace engine

namespace templategame {

// Rolls its object's body towards where the finger is dragged (from where it went down), or
// along the arrow keys.
class SteeredBall : public engine::Component {
public:
    static constexpr float Push = 14.0f;     // force at a full drag, in newtons per kilogram
    static constexpr float FullDrag = 120;   // pixels of drag that give the full force
    static constexpr float MaxSpeed = 6.0f;  // metres per second on the ground

    void Start() override;
    void FixedUpdate() override;

private:
    engine::Rigidbody* _body = nullptr;
};

// The level's fixed layout.
inline constexpr glm::vec3 BallStart{0, 0.5f, -4};
inline constexpr glm::vec3 GoalCentre{0, 0, 5};
inline constexpr float GoalRadius = 1.0f;
// The saved stat: levels won on this device, kept in the device's settings.
inline constexpr const char* WinsKey = "templateWins";

// The floor, its walls, the ring and the ball (with SteeredBall), plus a camera and a light that
// only a rendered run uses. Returns the ball.
engine::GameObject* BuildLevel(engine::World& world);

struct TemplateOptions {
    bool headless = false;   // no window: simulate only
    bool offscreen = false;  // render without showing a window (the default without a display)
    // A scripted finger steers the ball into the ring; the run ends once the win is reported.
    bool autoplay = false;
    std::filesystem::path dataDir;        // the saves, settings, log and local service database
    std::filesystem::path screenshotDir;  // a rendered run writes PNGs of its frames here
    int screenshotEvery = 30;             // frames between two of them
    int width = 540;
    int height = 960;
    // A run that ends by itself (headless, offscreen or autoplay) fails when it has not finished
    // within this much real time.
    double timeLimitSeconds = 60;
};

struct TemplateRun {
    std::int64_t playerId = 0;  // the service's id for this device; 0 when never initialised
    int wins = 0;               // the saved stat at the end of the run
    bool levelWon = false;
    std::string panel;        // the panel the navigation library shows at the end ("Hud")
    bool popupShown = false;  // the level-complete popup finished opening
};

// Runs the game; returns the process exit status (0 when the run did what it set out to do).
// Without a window and without autoplay the run ends as soon as the client has initialised and
// the HUD is up; with autoplay once the level is won, its progress step has been answered and the
// popup is open; in a window when the window is closed.
int RunTemplateGame(const TemplateOptions& options, TemplateRun* run = nullptr);

}  // namespace templategame
