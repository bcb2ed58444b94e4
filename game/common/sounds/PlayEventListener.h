#pragma once
// What the sound effects and the vibrations of play share: both answer the same moments of play
// (the player swallowing, an upgrade bought, the level done). While enabled this listens to the
// game's class-level events, and from each level start to that level's player's eating; a
// subclass says what each moment does.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/event/Event.h"

namespace Protokit::Game::Scripts::Controllers {
class CharacterController;
}

namespace Game::Scripts::Audio {

class PlayEventListener : public engine::Component {
public:
    void OnEnable() override;
    void OnDisable() override;

    // Listens to this character's eating instead of the one before (the level start finds the
    // player by itself).
    void ListenTo(Protokit::Game::Scripts::Controllers::CharacterController* character);

protected:
    virtual void OnSwallow() = 0;
    virtual void OnUpgrade() = 0;
    virtual void OnLevelComplete() = 0;

private:
    void StopListeningToCharacter();

    engine::EventToken _mouthToken, _speedToken, _capacityToken, _completeToken, _startedToken;
    engine::Ref<Protokit::Game::Scripts::Controllers::CharacterController> _character;
    engine::EventToken _eatenToken;
};

}  // namespace Game::Scripts::Audio
