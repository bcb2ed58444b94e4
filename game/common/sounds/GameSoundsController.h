#pragma once
// Plays the game's sound effects when things happen in play: a swallow when the player eats, a
// coin for every credit, an upgrade chime on a purchase and a fanfare when the level is done. It
// hears the moments of play it shares with the vibrations, and every coin credited.

#include <functional>

#include "engine/audio/SoundSynth.h"
#include "engine/event/Event.h"
#include "game/common/sounds/PlayEventListener.h"

namespace Game::Scripts::Audio {

class GameSoundsController : public PlayEventListener {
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

protected:
    void OnSwallow() override { PlayEffect(engine::audio::SoundEffect::Swallow); }
    void OnUpgrade() override { PlayEffect(engine::audio::SoundEffect::Upgrade); }
    void OnLevelComplete() override { PlayEffect(engine::audio::SoundEffect::LevelComplete); }

private:
    static void PlayEffect(engine::audio::SoundEffect effect);

    engine::EventToken _coinToken;
};

}  // namespace Game::Scripts::Audio
