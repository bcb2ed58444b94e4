#pragma once
// Plays the game's sound effects when things happen in play: a swallow when the player eats, a
// coin for every credit, an upgrade chime on a purchase and a fanfare when the level is done. It
// listens to the game's class-level events, and to the player's eating on each level start.

#include <functional>

#include "engine/audio/SoundSynth.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/event/Event.h"

namespace Protokit::Game::Scripts::Controllers {
class CharacterController;
}

namespace Game::Scripts::Audio {

class GameSoundsController : public engine::Component {
public:
    // What plays an effect; the audio device unless a test records instead.
    using EffectPlayer = std::function<void(engine::audio::SoundEffect)>;
    static inline EffectPlayer Player;

    // Opens the audio device (unless `openDevice` is false, as in runs without a window) and
    // applies the stored sound setting; call once the stat store has loaded. Without an audio
    // device the game simply stays silent.
    static void InitializeAudio(bool openDevice = true);

    void OnEnable() override;
    void OnDisable() override;

    // Listens to this character's eating (the level start finds the player by itself).
    void ListenTo(Protokit::Game::Scripts::Controllers::CharacterController* character);

private:
    static void PlayEffect(engine::audio::SoundEffect effect);
    void OnLevelStarted();
    void StopListeningToCharacter();

    engine::EventToken _coinToken, _mouthToken, _speedToken, _capacityToken, _completeToken, _startedToken;
    engine::Ref<Protokit::Game::Scripts::Controllers::CharacterController> _character;
    engine::EventToken _eatenToken;
};

}  // namespace Game::Scripts::Audio
