#pragma once
// The game's sound effects, made from tones and noise in code (there are no sound files): each
// is a short clip with a soft attack and release so it starts and ends without a click.

#include "engine/audio/AudioClip.h"

namespace engine::audio {

enum class SoundEffect { Swallow, Coin, Upgrade, LevelComplete, Button };
inline constexpr int SoundEffectCount = 5;

class SoundSynth {
public:
    SoundSynth() = delete;

    // A low falling gulp.
    static AudioClipPtr Swallow();
    // Two bright quick notes.
    static AudioClipPtr Coin();
    // A rising three-note run.
    static AudioClipPtr Upgrade();
    // A short major fanfare ending on a held chord.
    static AudioClipPtr LevelComplete();
    // A soft tick.
    static AudioClipPtr Button();

    static AudioClipPtr Make(SoundEffect effect);
};

}  // namespace engine::audio
