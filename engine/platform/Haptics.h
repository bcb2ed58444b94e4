#pragma once
// Short vibrations of the device, the game's touch feedback. Each platform's backend makes them
// (VibrateDevice in PlatformBackend.h): a desktop has nothing to vibrate, a browser vibrates where
// it offers the vibration API, a phone backend drives the device's motor. Whether the player wants
// vibrations at all is the game's setting; this only carries out what it asks for.

#include <functional>

namespace engine {

class Haptics {
public:
    // The longest single vibration; longer requests are cut to it.
    static constexpr int kMaxMilliseconds = 1000;

    // Vibrates for `milliseconds` (at least 1, at most kMaxMilliseconds); returns whether the
    // platform did. Nothing happens for zero or less.
    static bool Vibrate(int milliseconds);

    // Sees every vibration asked for, after the platform was asked (tests and tools record them
    // here); an empty function stops it. ClassState::ResetAll() clears it.
    using Observer = std::function<void(int milliseconds)>;
    static void SetObserver(Observer observer);
    static void Reset();
};

}  // namespace engine
