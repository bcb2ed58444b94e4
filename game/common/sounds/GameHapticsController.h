#pragma once
// Vibrates the device when things happen in play, while the player's vibration setting is on: a
// light tap for every swallow, a firmer one for an upgrade bought and a long one when the level is
// done. It hears the same moments of play as the sound effects.

#include "game/common/sounds/PlayEventListener.h"

namespace Game::Scripts::Audio {

class GameHapticsController : public PlayEventListener {
public:
    static constexpr int SwallowMilliseconds = 15;
    static constexpr int UpgradeMilliseconds = 35;
    static constexpr int LevelCompleteMilliseconds = 80;

    // Vibrates for `milliseconds` if the player's setting allows it.
    static void Buzz(int milliseconds);

protected:
    void OnSwallow() override { Buzz(SwallowMilliseconds); }
    void OnUpgrade() override { Buzz(UpgradeMilliseconds); }
    void OnLevelComplete() override { Buzz(LevelCompleteMilliseconds); }
};

}  // namespace Game::Scripts::Audio
