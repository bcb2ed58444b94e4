#pragma once
// Vibrates the device when things happen in play, while the player's vibration setting is on: a
// light tap for every swallow, a firmer one for an upgrade bought and a long one when the level is
// done. It listens to the same events as the sound effects, and to the player's eating on each
// level start.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/event/Event.h"

namespace Protokit::Game::Scripts::Controllers {
class CharacterController;
}

namespace Game::Scripts::Audio {

class GameHapticsController : public engine::Component {
public:
    static constexpr int SwallowMilliseconds = 15;
    static constexpr int UpgradeMilliseconds = 35;
    static constexpr int LevelCompleteMilliseconds = 80;

    void OnEnable() override;
    void OnDisable() override;

    // Listens to this character's eating (the level start finds the player by itself).
    void ListenTo(Protokit::Game::Scripts::Controllers::CharacterController* character);

    // Vibrates for `milliseconds` if the player's setting allows it.
    static void Buzz(int milliseconds);

private:
    void StopListeningToCharacter();

    engine::EventToken _mouthToken, _speedToken, _capacityToken, _completeToken, _startedToken;
    engine::Ref<Protokit::Game::Scripts::Controllers::CharacterController> _character;
    engine::EventToken _eatenToken;
};

}  // namespace Game::Scripts::Audio
