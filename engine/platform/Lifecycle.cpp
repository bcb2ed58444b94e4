#include "engine/platform/Lifecycle.h"

#include "engine/platform/Input.h"

namespace engine {

void Lifecycle::Handle(World& world, LifecycleEvent event) {
    if (_quitSent)
        return;
    switch (event) {
        case LifecycleEvent::FocusGained:
            if (_focused)
                return;
            _focused = true;
            world.SendApplicationFocus(true);
            break;
        case LifecycleEvent::FocusLost:
            if (!_focused)
                return;
            _focused = false;
            // Releases that happen while another window has focus never reach us.
            world.Service<Input>().ReleaseAll();
            world.SendApplicationFocus(false);
            break;
        case LifecycleEvent::Minimized:
        case LifecycleEvent::EnteredBackground:
            if (_paused)
                return;
            _paused = true;
            world.SendApplicationPause(true);
            break;
        case LifecycleEvent::Restored:
        case LifecycleEvent::EnteredForeground:
            if (!_paused)
                return;
            _paused = false;
            world.SendApplicationPause(false);
            break;
        case LifecycleEvent::CloseRequested:
            Quit(world);
            return;
    }
    // The game's time runs only while the application is in the foreground and has focus, as on
    // a phone, where a game in the background gets no frames at all.
    world.HoldGameTime(_paused || !_focused);
}

void Lifecycle::Quit(World& world) {
    world.RequestQuit();
    if (_quitSent)
        return;
    _quitSent = true;
    world.SendApplicationQuit();
}

}  // namespace engine
