#pragma once
// The game's persistent scene: the UI canvas with the three navigation managers and their screens,
// the HUD's upgrade buttons, the crossfade cover, confetti, the main camera with its brain and the
// three virtual cameras, touch input with the joystick, the tutorials, the economy, sounds, the
// game-management client, analytics and the debug options; then the level controller with the
// level list and the game controller last, which starts the game.

#include <string>
#include <vector>

#include "gm/core/TavGmDeploymentSettings.h"

namespace engine {
class World;
}

namespace nomfare {

struct SceneOptions {
    std::vector<std::string> levels;  // level names in play order
    TavloGM::TavGmDeploymentSettings deployment;
    bool rendered = true;     // a renderer draws the world (the debug panel and UI bridge are added)
    bool fakeCursor = false;  // the recording cursor replaces the system one from the start
};

void BuildGameScene(engine::World& world, const SceneOptions& options);

}  // namespace nomfare
