#include "game/common/sounds/GameHapticsController.h"

#include "engine/platform/Haptics.h"
#include "game/flow/PlayerData.h"

namespace Game::Scripts::Audio {

void GameHapticsController::Buzz(int milliseconds) {
    if (Models::PlayerData::Vibration())
        engine::Haptics::Vibrate(milliseconds);
}

}  // namespace Game::Scripts::Audio
