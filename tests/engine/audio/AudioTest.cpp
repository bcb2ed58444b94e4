/*
 * Checks audio from the mixer's arithmetic up to the output device. The mixer tests play clips of
 * one repeated value and compare the mixed samples with sums worked out by hand. The synth test
 * inspects the generated effects sample by sample. The device tests steer the choice of driver
 * through environment variables, which belong to the whole process, as does the master volume, so
 * each test that changes them puts them back.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/SoundSynth.h"
#include "engine/log/Log.h"
#include "tests/engine/storage/TempFolder.h"

namespace {

using namespace engine::audio;

// With every sample equal, a voice adds the same amount to each frame, and the expected mix is
// plain arithmetic.
AudioClipPtr Constant(float value, std::size_t count) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "constant";
    clip->samples.assign(count, value);
    return clip;
}

std::vector<float> MixBlock(AudioMixer& mixer, std::size_t frames) {
    std::vector<float> out(frames, 9.0f);  // garbage the mixer must overwrite
    mixer.Mix(out.data(), out.size());
    return out;
}

class MixerTest : public ::testing::Test {
protected:
    // The master volume is static and outlives the mixer, so a value left here would scale the
    // next test's samples.
    void TearDown() override { AudioListener::Reset(); }
    AudioMixer mixer;
};

TEST_F(MixerTest, VoicesAreSummedAtTheMasterVolumeAndClamped) {
    struct Case {
        float master;
        float first, second;
        float expected;
    };
    // The master scales the sum: 0.5 * (0.25 + 0.5) = 0.375. The last two cases sum to 1.5 and
    // -1.5 and must stop at 1 and -1.
    for (const Case& c :
         {Case{1.0f, 0.25f, 0.5f, 0.75f}, Case{0.5f, 0.25f, 0.5f, 0.375f}, Case{0.0f, 0.25f, 0.5f, 0.0f},
          Case{1.0f, 0.75f, 0.75f, 1.0f}, Case{1.0f, -0.75f, -0.75f, -1.0f}}) {
        AudioListener::SetVolume(c.master);
        // The clips last 64 frames but only 32 are mixed, so the voices of the previous case are
        // still playing and would add to this one.
        mixer.StopAll();
        mixer.Play(Constant(c.first, 64));
        mixer.Play(Constant(c.second, 64));
        for (float s : MixBlock(mixer, 32))
            EXPECT_FLOAT_EQ(s, c.expected) << "master " << c.master;
    }
}

TEST_F(MixerTest, FinishedVoicesLeaveSilenceAndAreDropped) {
    mixer.Play(Constant(0.5f, 10));
    mixer.Play(Constant(0.25f, 100), 0.5f);
    // The first voice covers frames 0 to 9 and the second runs on at half volume. Frame 9 holds
    // 0.5 + 0.25 * 0.5 = 0.625, and frame 10 only the 0.125 of the second voice.
    const auto block = MixBlock(mixer, 20);
    EXPECT_FLOAT_EQ(block[9], 0.625f);
    EXPECT_FLOAT_EQ(block[10], 0.125f);
    EXPECT_EQ(mixer.ActiveVoices(), 1u);
    // 20 + 80 frames use up the 100 samples exactly, so a voice must be dropped in the block that
    // reaches its end, not in the one after.
    MixBlock(mixer, 80);
    EXPECT_EQ(mixer.ActiveVoices(), 0u);
    for (float s : MixBlock(mixer, 16))
        EXPECT_EQ(s, 0.0f);
}

TEST_F(MixerTest, EmptyOrSilentClipsAreIgnoredAndVoicesAreCapped) {
    // A null clip, a clip without samples, a zero volume and a volume that is not a number must
    // not take up a voice.
    mixer.Play(nullptr);
    mixer.Play(std::make_shared<AudioClip>());
    mixer.Play(Constant(0.5f, 10), 0.0f);
    mixer.Play(Constant(0.5f, 10), std::nanf(""));
    EXPECT_EQ(mixer.ActiveVoices(), 0u);
    for (std::size_t i = 0; i < AudioMixer::MaxVoices + 5; ++i)
        mixer.Play(Constant(0.01f, 1000));
    EXPECT_EQ(mixer.ActiveVoices(), AudioMixer::MaxVoices);
}

TEST_F(MixerTest, MasterVolumeIsClampedAndIgnoresNotANumber) {
    AudioListener::SetVolume(3.0f);
    EXPECT_FLOAT_EQ(AudioListener::Volume(), 1.0f);
    AudioListener::SetVolume(-1.0f);
    EXPECT_FLOAT_EQ(AudioListener::Volume(), 0.0f);
    // The expected 0 is the value left by the call before, which shows that the bad value was not
    // stored.
    AudioListener::SetVolume(std::nanf(""));
    EXPECT_FLOAT_EQ(AudioListener::Volume(), 0.0f);
}

TEST(SoundSynthTest, EveryEffectIsAShortAudibleClipWithoutClicks) {
    // The cast relies on the effects being numbered from 0 without gaps up to SoundEffectCount.
    for (int i = 0; i < SoundEffectCount; ++i) {
        const AudioClipPtr clip = SoundSynth::Make(static_cast<SoundEffect>(i));
        ASSERT_TRUE(clip);
        SCOPED_TRACE(clip->name);
        EXPECT_GT(clip->LengthSeconds(), 0.03f);
        EXPECT_LT(clip->LengthSeconds(), 1.5f);
        float peak = 0.0f;
        for (float s : clip->samples) {
            // This must come before the peak: std::max(peak, NaN) returns peak, so a NaN sample
            // would slip through the range checks below.
            ASSERT_TRUE(std::isfinite(s));
            peak = std::max(peak, std::abs(s));
        }
        EXPECT_GT(peak, 0.1f);
        EXPECT_LE(peak, 0.8f + 1e-5f);
        // A clip that starts or ends far from zero makes the output jump, which is heard as a
        // click.
        EXPECT_LT(std::abs(clip->samples.front()), 0.05f);
        EXPECT_LT(std::abs(clip->samples.back()), 0.01f);
    }
    // Made the same way every time.
    EXPECT_EQ(SoundSynth::Swallow()->samples, SoundSynth::Swallow()->samples);
    EXPECT_NE(SoundSynth::Coin()->samples, SoundSynth::Button()->samples);
}

// Opening the device must never fail the program, whatever the machine offers.
class AudioDeviceTest : public ::testing::Test {
protected:
    // The value is copied because a later setenv may invalidate the pointer from getenv. The flag
    // tells an unset variable from an empty one, so that TearDown can restore either.
    void SetUp() override {
        const char* previous = std::getenv("SDL_AUDIODRIVER");
        if (previous)
            _previous = previous;
        _hadPrevious = previous != nullptr;
        engine::Log::SetTerminalEnabled(false);
    }
    void TearDown() override {
        Audio::Shutdown();
        if (_hadPrevious)
            setenv("SDL_AUDIODRIVER", _previous.c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
        engine::Log::SetTerminalEnabled(true);
    }

private:
    std::string _previous;
    bool _hadPrevious = false;
};

TEST_F(AudioDeviceTest, AnUnknownDriverLeavesTheProgramSilentAndPlayHarmless) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(Audio::Initialize());
    EXPECT_FALSE(Audio::IsOpen());
    EXPECT_FALSE(Audio::Initialize());  // tried once; asking again changes nothing
    Audio::Play(SoundEffect::Coin);
    EXPECT_EQ(Audio::Mixer().ActiveVoices(), 0u);
}

TEST_F(AudioDeviceTest, TheDummyDriverOpensOrStaysSilentAndPlayingQueuesOnlyWhenOpen) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Either result is accepted, as the dummy driver may not be available. The checks below follow
    // the value returned here.
    const bool open = Audio::Initialize();
    EXPECT_EQ(open, Audio::IsOpen());
    Audio::Mixer().StopAll();
    Audio::Play(SoundEffect::LevelComplete);
    // The clip lasts about a second: an open device has not played it through yet.
    EXPECT_EQ(Audio::Mixer().ActiveVoices(), open ? 1u : 0u);
    EXPECT_EQ(Audio::Clip(SoundEffect::LevelComplete)->name, "LevelComplete");
    Audio::Shutdown();
    EXPECT_FALSE(Audio::IsOpen());
}

// Where sound can go is told by the environment and the sound device nodes, before any backend is
// asked (the backends print their own errors when there is none).
TEST(AudioOutputDeviceTest, ADriverASoundServerOrAPlaybackNodeCountsAsADevice) {
    const char* names[] = {"SDL_AUDIODRIVER", "PULSE_SERVER", "XDG_RUNTIME_DIR"};
    // An empty optional means the variable was unset. All three are cleared first, so that the
    // machine running the test cannot answer in place of the test folders.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        unsetenv(name);
    }
    engine::testing::TempFolder folder;
    const std::filesystem::path nodes = folder.Path() / "snd", runtime = folder.Path() / "run";
    std::filesystem::create_directories(nodes);
    std::filesystem::create_directories(runtime / "pulse");
    auto touch = [](const std::filesystem::path& path) { std::ofstream(path) << ""; };
    setenv("XDG_RUNTIME_DIR", runtime.string().c_str(), 1);

    EXPECT_FALSE(Audio::HasOutputDevice(nodes)) << "nothing at all";
    EXPECT_FALSE(Audio::HasOutputDevice(folder.Path() / "missing")) << "no device folder";
    touch(nodes / "controlC0");
    // In ALSA node names a final c marks capture and a final p playback, so this node can record
    // but not play.
    touch(nodes / "pcmC0D0c");
    EXPECT_FALSE(Audio::HasOutputDevice(nodes)) << "a capture node only";
    touch(runtime / "pipewire-0");
    EXPECT_TRUE(Audio::HasOutputDevice(nodes)) << "a PipeWire socket";
    // Each source is taken away before the next is added, so every positive answer has exactly one
    // cause.
    std::filesystem::remove(runtime / "pipewire-0");
    touch(runtime / "pulse" / "native");
    EXPECT_TRUE(Audio::HasOutputDevice(nodes)) << "a PulseAudio socket";
    std::filesystem::remove(runtime / "pulse" / "native");
    touch(nodes / "pcmC0D0p");
    EXPECT_TRUE(Audio::HasOutputDevice(nodes)) << "a playback node";
    std::filesystem::remove(nodes / "pcmC0D0p");
    setenv("PULSE_SERVER", "tcp:127.0.0.1", 1);
    EXPECT_TRUE(Audio::HasOutputDevice(nodes)) << "a named sound server";
    unsetenv("PULSE_SERVER");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_TRUE(Audio::HasOutputDevice(nodes)) << "a driver picked by hand";

    // The checks above are all EXPECT, which carry on after a failure, so a failed one still
    // reaches this restore.
    for (const auto& [name, value] : saved)
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
}

}  // namespace
