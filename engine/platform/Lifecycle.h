#pragma once
// Turns the operating system's window and application events into the application lifecycle the
// components see: focus gained/lost -> OnApplicationFocus, minimised / sent to the background ->
// OnApplicationPause(true), restored / back in the foreground -> OnApplicationPause(false), window
// closed -> OnApplicationQuit (once) and a quit request to the loop. Repeats of the same state
// (a minimise followed by the OS's background notice) are delivered once. While the application
// is paused or unfocused the world's game time is held (World::HoldGameTime).

#include "engine/core/World.h"

namespace engine {

enum class LifecycleEvent {
    FocusGained,
    FocusLost,
    Minimized,
    Restored,
    EnteredBackground,
    EnteredForeground,
    CloseRequested,
};

class Lifecycle : public WorldService {
public:
    void Handle(World& world, LifecycleEvent event);
    // Delivers OnApplicationQuit to every component once and asks the loop to stop; later calls
    // do nothing. The application calls it when it ends for any other reason too.
    void Quit(World& world);

    bool Focused() const { return _focused; }
    bool Paused() const { return _paused; }
    bool QuitSent() const { return _quitSent; }

private:
    bool _focused = true;
    bool _paused = false;
    bool _quitSent = false;
};

}  // namespace engine
