/*
 * Translates SDL's events into calls on Input, Lifecycle and Screen, then carries what the game
 * asked of Screen back to the window. OnFrameStart drains the event queue through HandleEvent
 * first; Input queues what it is fed and applies it in its own system, whose order of -900 comes
 * after this one's -1000. Mouse and finger positions are converted to Screen's pixels on the way.
 * _followWindowSize and _renderScale carry the outcome of a resolution request over to later size
 * events.
 */
#include "engine/platform/Platform.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/platform/Input.h"
#include "engine/platform/Lifecycle.h"
#include "engine/platform/Screen.h"

namespace engine {
namespace {

// The range checks need Key to list its letters, digits and function keys in unbroken ascending
// runs, as SDL's keycodes do: SDLK_c is SDLK_a + 2 and becomes Key::A + 2, Key::C. A value
// inserted inside a run would shift the keys after it. Codes with no entry become Unknown, which
// HandleEvent still passes on.
Key KeyFromSdl(SDL_Keycode code) {
    if (code >= SDLK_a && code <= SDLK_z)
        return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
    if (code >= SDLK_0 && code <= SDLK_9)
        return static_cast<Key>(static_cast<int>(Key::Digit0) + (code - SDLK_0));
    if (code >= SDLK_F1 && code <= SDLK_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDLK_F1));
    switch (code) {
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_AC_BACK:
            return Key::Escape;  // the phone's back button
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_MINUS:
        case SDLK_KP_MINUS:
            return Key::Minus;
        case SDLK_EQUALS:
        case SDLK_KP_PLUS:
            return Key::Equals;
        case SDLK_PERIOD:
            return Key::Period;
        case SDLK_BACKQUOTE:
            return Key::BackQuote;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        default:
            return Key::Unknown;
    }
}

}  // namespace

// Size, density and insets are copied into Screen here, so they hold before the first size event
// arrives.
Platform::Platform(World& world, Window* window) : _world(world), _window(window) {
    world.Service<Input>();
    Screen& screen = world.Service<Screen>();
    world.Service<Lifecycle>();
    if (_window) {
        const glm::ivec2 size = _window->DrawableSize();
        screen.SetSizeFromWindow(size.x, size.y);
        screen.SetDpi(_window->Dpi());
        screen.SetSafeAreaInsets(_window->SafeAreaInsets());
        // Touches and the mouse are told apart; neither is turned into the other.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    }
    world.AddSystem(this);
}

// Takes back the pointer given to AddSystem, so the world must still exist when this object is
// destroyed.
Platform::~Platform() {
    _world.RemoveSystem(this);
}

void Platform::OnFrameStart(World& world) {
    if (!_window)
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        HandleEvent(world, event);
    Screen& screen = world.Service<Screen>();
    // Taking the request empties it, so a size the window refuses is not tried again each frame.
    if (auto request = screen.TakeResolutionRequest()) {
        if (_window->Resize(request->width, request->height, request->fullScreen)) {
            // The window has the size asked for: the screen keeps it.
            _followWindowSize = false;
        } else {
            // The window keeps its own size: the game renders at the share asked for, in the
            // window's shape, and goes on following the window.
            _followWindowSize = true;
            const glm::ivec2 drawable = _window->DrawableSize();
            _renderScale = RenderScaleFor(drawable, request->width, request->height);
            const glm::ivec2 size = ScaledSize(drawable, _renderScale);
            screen.SetSizeFromWindow(size.x, size.y);
        }
    }
    _window->SetVSync(screen.VSyncCount());
    if (screen.CursorVisible() != _cursorVisible) {
        _cursorVisible = screen.CursorVisible();
        _window->SetCursorVisible(_cursorVisible);
    }
}

// With a 1080 x 2400 drawable and 540 x 960 asked for, the long sides give 960 / 2400 = 0.4 and
// the short ones 540 / 1080 = 0.5; the smaller wins, and ScaledSize makes it 432 x 960, within the
// request on both sides. A zero or negative side gives 1, which also avoids dividing by zero.
float Platform::RenderScaleFor(glm::ivec2 drawable, int requestedWidth, int requestedHeight) {
    if (drawable.x <= 0 || drawable.y <= 0 || requestedWidth <= 0 || requestedHeight <= 0)
        return 1.0f;
    // Long side against long side: a phone turned since the request still gets the share asked.
    const auto longSide = [](int a, int b) { return static_cast<float>(std::max(a, b)); };
    const auto shortSide = [](int a, int b) { return static_cast<float>(std::min(a, b)); };
    const float scale =
        std::min(longSide(requestedWidth, requestedHeight) / longSide(drawable.x, drawable.y),
                 shortSide(requestedWidth, requestedHeight) / shortSide(drawable.x, drawable.y));
    return std::min(scale, 1.0f);
}

// Each side is rounded on its own and kept at 1 or more, so even an empty drawable gives a usable
// size.
glm::ivec2 Platform::ScaledSize(glm::ivec2 drawable, float scale) {
    return {std::max(1, static_cast<int>(std::lround(static_cast<float>(drawable.x) * scale))),
            std::max(1, static_cast<int>(std::lround(static_cast<float>(drawable.y) * scale)))};
}

// SDL reports the mouse in window coordinates, which can differ from pixels on a high-density
// display and from a scaled-down Screen. With a window 400 wide and a Screen 1200 wide, x = 100
// becomes 300. Needs a window, which OnFrameStart checks before any event is handled.
glm::vec2 Platform::WindowToScreen(float x, float y) const {
    int w = 1, h = 1;
    SDL_GetWindowSize(_window->Handle(), &w, &h);
    const Screen& screen = _world.Service<Screen>();
    return {x * static_cast<float>(screen.Width()) / static_cast<float>(std::max(1, w)),
            y * static_cast<float>(screen.Height()) / static_cast<float>(std::max(1, h))};
}

// Gives an SDL finger a small id that it keeps until HandleEvent erases it on release. Ids start
// at 1 because 0 is the mouse. With `create` false an unknown finger gives -1, which the callers
// drop by testing id > 0.
int Platform::FingerId(long long sdlFinger, bool create) {
    if (auto it = _fingers.find(sdlFinger); it != _fingers.end())
        return it->second;
    if (!create)
        return -1;
    int id = 1;
    // With 1 and 3 in use, 1 is taken, ++id moves to 2, no finger holds it, and the break leaves
    // before another ++id, so 2 is returned.
    for (bool taken = true; taken; ++id) {
        taken = false;
        for (const auto& [finger, used] : _fingers)
            taken = taken || used == id;
        if (!taken)
            break;
    }
    _fingers[sdlFinger] = id;
    return id;
}

void Platform::HandleEvent(World& world, const SDL_Event& event) {
    Input& input = world.Service<Input>();
    Lifecycle& lifecycle = world.Service<Lifecycle>();
    switch (event.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            lifecycle.Handle(world, LifecycleEvent::CloseRequested);
            break;
        // Both halves of a switch map to the same event; Lifecycle ignores the second because
        // _paused is already set.
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            lifecycle.Handle(world, LifecycleEvent::EnteredBackground);
            break;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
            lifecycle.Handle(world, LifecycleEvent::EnteredForeground);
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    lifecycle.Handle(world, LifecycleEvent::FocusGained);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    lifecycle.Handle(world, LifecycleEvent::FocusLost);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    lifecycle.Handle(world, LifecycleEvent::Minimized);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    lifecycle.Handle(world, LifecycleEvent::Restored);
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    lifecycle.Handle(world, LifecycleEvent::CloseRequested);
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // Once the window has accepted a requested size, Screen keeps it through later
                    // resizes, and WindowToScreen makes up the difference.
                    if (_followWindowSize) {
                        const glm::ivec2 size = ScaledSize(_window->DrawableSize(), _renderScale);
                        world.Service<Screen>().SetSizeFromWindow(size.x, size.y);
                    }
                    // A turned phone covers other edges.
                    world.Service<Screen>().SetSafeAreaInsets(_window->SafeAreaInsets());
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Backs up the hints set in the constructor: a mouse event made from a touch would
            // press pointer 0 beside the finger's own id.
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT)
                input.PointerDown(Input::kMousePointerId, WindowToScreen(static_cast<float>(event.button.x),
                                                                         static_cast<float>(event.button.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT)
                input.PointerUp(Input::kMousePointerId, WindowToScreen(static_cast<float>(event.button.x),
                                                                       static_cast<float>(event.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID)
                input.MouseMove(
                    WindowToScreen(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const Screen& screen = world.Service<Screen>();
            // SDL gives finger positions as fractions of the window, so they scale by Screen's
            // size without WindowToScreen: 0.5 on a Screen 1080 wide is 540.
            const glm::vec2 position{event.tfinger.x * static_cast<float>(screen.Width()),
                                     event.tfinger.y * static_cast<float>(screen.Height())};
            const long long finger = static_cast<long long>(event.tfinger.fingerId);
            if (event.type == SDL_FINGERDOWN) {
                input.PointerDown(FingerId(finger, true), position);
            } else if (event.type == SDL_FINGERMOTION) {
                if (int id = FingerId(finger, false); id > 0)
                    input.PointerMove(id, position);
            } else if (int id = FingerId(finger, false); id > 0) {
                input.PointerUp(id, position);
                // Frees the id, so the next new finger can get it.
                _fingers.erase(finger);
            }
            break;
        }
        case SDL_KEYDOWN:
            // The OS repeats key-down while a key is held; passing repeats on would queue another
            // KeyDown for each.
            if (!event.key.repeat)
                input.KeyDown(KeyFromSdl(event.key.keysym.sym));
            break;
        case SDL_KEYUP:
            input.KeyUp(KeyFromSdl(event.key.keysym.sym));
            break;
        case SDL_TEXTINPUT:
            input.TextEntered(event.text.text);
            break;
        default:
            break;
    }
}

}  // namespace engine
