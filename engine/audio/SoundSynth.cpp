/*
 * Builds each sound effect in memory by adding tones and noise into one float buffer, then
 * wrapping it as a clip. An effect method starts with an empty buffer, layers AddTone and AddNoise
 * at sample offsets, and hands the buffer to Finish, which limits the peak and moves the samples
 * into an AudioClip. Make only picks the method for an enum value. Nothing is cached here, so each
 * call computes a new clip.
 */
#include "engine/audio/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace engine::audio {

namespace {

constexpr float TwoPi = 2.0f * std::numbers::pi_v<float>;

int Samples(float seconds) {
    return static_cast<int>(seconds * AudioClip::SampleRate);
}

// Linear attack, exponential-ish decay to silence at the end, so every clip ends at zero.
float Envelope(int i, int count, float attackSeconds) {
    // At least one sample, so a very short attack cannot divide by zero.
    const int attack = std::max(1, Samples(attackSeconds));
    const float t = static_cast<float>(i) / static_cast<float>(count);
    const float rise = i < attack ? static_cast<float>(i) / static_cast<float>(attack) : 1.0f;
    // Squaring the remaining time makes the fall steep at first: halfway through, the level is 0.5
    // * 0.5 = 0.25.
    return rise * (1.0f - t) * (1.0f - t);
}

// A tone whose frequency glides from `from` to `to` Hz, with a little of its octave for body.
void AddTone(std::vector<float>& out, int start, float seconds, float from, float to, float gain,
             float attackSeconds = 0.005f, float octave = 0.25f) {
    const int count = Samples(seconds);
    // The buffer only grows, so a layer shorter than the earlier ones leaves their tails alone.
    if (out.size() < static_cast<std::size_t>(start + count))
        out.resize(start + count, 0.0f);
    float phase = 0.0f;
    for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(count);
        const float frequency = from + (to - from) * t;
        // Phase is summed step by step because the frequency changes; sin(TwoPi * frequency *
        // time) would give the wrong pitch during a glide.
        phase += TwoPi * frequency / AudioClip::SampleRate;
        // Keeps the phase small for float precision. Dropping one turn shifts the octave by two
        // whole turns, so neither sine jumps.
        if (phase > TwoPi)
            phase -= TwoPi;
        const float wave = std::sin(phase) + octave * std::sin(2.0f * phase);
        // Dividing by 1 + octave keeps the two sines together within `gain`.
        out[start + i] += gain * Envelope(i, count, attackSeconds) * wave / (1.0f + octave);
    }
}

// Filtered noise from a fixed seed, so the clip is the same on every run.
void AddNoise(std::vector<float>& out, int start, float seconds, float gain, float smoothing) {
    const int count = Samples(seconds);
    if (out.size() < static_cast<std::size_t>(start + count))
        out.resize(start + count, 0.0f);
    std::uint32_t state = 0x9E3779B9u;
    float filtered = 0.0f;
    for (int i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly and map to [-1, 1).
        const float white = static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
        // One-pole low-pass: a smoothing of 1 would pass the white noise unchanged, values near 0
        // dull it.
        filtered += (white - filtered) * smoothing;
        out[start + i] += gain * Envelope(i, count, 0.002f) * filtered;
    }
}

AudioClipPtr Finish(std::string name, std::vector<float> samples) {
    // Keep a little headroom: several effects may play at once.
    float peak = 0.0f;
    for (float s : samples)
        peak = std::max(peak, std::abs(s));
    // Only loud clips are scaled: a peak of 1.6 gives a scale of 0.5. The test also keeps a silent
    // or empty buffer from dividing by zero.
    if (peak > 0.8f) {
        const float scale = 0.8f / peak;
        for (float& s : samples)
            s *= scale;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->samples = std::move(samples);
    return clip;
}

}  // namespace

AudioClipPtr SoundSynth::Swallow() {
    std::vector<float> out;
    AddTone(out, 0, 0.22f, 320.0f, 110.0f, 0.7f, 0.01f, 0.4f);
    AddNoise(out, 0, 0.12f, 0.15f, 0.08f);
    return Finish("Swallow", std::move(out));
}

AudioClipPtr SoundSynth::Coin() {
    std::vector<float> out;
    AddTone(out, 0, 0.08f, 988.0f, 988.0f, 0.5f, 0.002f);                  // B5
    // Starts 0.02 s before the first note ends, so the two overlap.
    AddTone(out, Samples(0.06f), 0.22f, 1319.0f, 1319.0f, 0.55f, 0.002f);  // E6
    return Finish("Coin", std::move(out));
}

AudioClipPtr SoundSynth::Upgrade() {
    std::vector<float> out;
    const float notes[] = {523.25f, 659.25f, 783.99f};  // C5 E5 G5
    for (int i = 0; i < 3; ++i)
        AddTone(out, Samples(0.07f * static_cast<float>(i)), 0.18f + 0.08f * static_cast<float>(i), notes[i],
                notes[i] * 1.01f, 0.45f);
    return Finish("Upgrade", std::move(out));
}

AudioClipPtr SoundSynth::LevelComplete() {
    std::vector<float> out;
    const float run[] = {392.0f, 523.25f, 659.25f};  // G4 C5 E5
    for (int i = 0; i < 3; ++i)
        AddTone(out, Samples(0.11f * static_cast<float>(i)), 0.16f, run[i], run[i], 0.45f);
    // The chord enters while the last run note, from 0.22 s to 0.38 s, still sounds. Its four
    // notes at 0.3 can add up to 1.2, which Finish would scale down.
    const int chord = Samples(0.33f);
    for (float note : {523.25f, 659.25f, 783.99f, 1046.5f})  // C major, held
        AddTone(out, chord, 0.75f, note, note, 0.3f, 0.01f);
    return Finish("LevelComplete", std::move(out));
}

AudioClipPtr SoundSynth::Button() {
    std::vector<float> out;
    AddTone(out, 0, 0.05f, 1800.0f, 1200.0f, 0.35f, 0.001f, 0.0f);
    AddNoise(out, 0, 0.02f, 0.1f, 0.5f);
    return Finish("Button", std::move(out));
}

AudioClipPtr SoundSynth::Make(SoundEffect effect) {
    switch (effect) {
        case SoundEffect::Swallow:
            return Swallow();
        case SoundEffect::Coin:
            return Coin();
        case SoundEffect::Upgrade:
            return Upgrade();
        case SoundEffect::LevelComplete:
            return LevelComplete();
        case SoundEffect::Button:
            return Button();
    }
    // Reached only by a value outside the enumerators, which gets the button sound.
    return Button();
}

}  // namespace engine::audio
