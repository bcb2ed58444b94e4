/*
 * Opens the desktop window through SDL, gives it an OpenGL ES 3 context and applies later changes
 * of vertical sync, mode and size. Create starts a video driver, sets the GL attributes, then
 * makes the window and its context; a failure at any step undoes the earlier ones and returns
 * null. The driver that started decides _offscreen, which together with _openedFullScreen steers
 * Resize.
 */
#include "engine/platform/Window.h"

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include <cstdlib>

#include "engine/log/Log.h"
#include "engine/platform/Screen.h"

namespace engine {
namespace {

// SDL reads the driver hint when video starts, so it is set before each attempt. A non-empty
// SDL_VIDEODRIVER is the user's choice: it skips the display check, and its failure is returned
// instead of falling back to offscreen. Forcing offscreen needs the override priority, because
// otherwise SDL lets the environment variable win.
bool StartVideo(bool forceOffscreen, std::string& error) {
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    const bool userChoice = requested && *requested;
    if (forceOffscreen || (!userChoice && !Window::DisplayAvailable()))
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen",
                                forceOffscreen ? SDL_HINT_OVERRIDE : SDL_HINT_NORMAL);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0)
        return true;
    error = SDL_GetError();
    if (userChoice || forceOffscreen)
        return false;
    // A display that is announced but unusable: fall back to drawing offscreen.
    Log::Warningf("Video driver failed ({}); using the offscreen driver", error);
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0)
        return true;
    error = SDL_GetError();
    return false;
}

}  // namespace

// Looks only at the variables and tries no connection, so a start can still fail after true;
// StartVideo handles that. An empty variable counts as unset.
bool Window::DisplayAvailable() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

std::unique_ptr<Window> Window::Create(const WindowOptions& options, std::string* error) {
    std::string message;
    auto fail = [&](std::string text) -> std::unique_ptr<Window> {
        if (error)
            *error = text;
        return nullptr;
    };
    if (!StartVideo(options.offscreen, message))
        return fail("SDL video could not start: " + message);

    std::unique_ptr<Window> window(new Window());
    window->_driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    window->_offscreen = window->_driver == "offscreen";

    // SDL picks the pixel format while creating the window, so the attributes must be set before
    // SDL_CreateWindow.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    window->_openedFullScreen = options.fullScreen;
    if (options.fullScreen && !window->_offscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window->_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       std::max(1, options.width), std::max(1, options.height), flags);
    if (!window->_window) {
        message = SDL_GetError();
        // _window and _context are both null here, so the destructor will not release the
        // subsystems; this path has to.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return fail("SDL window could not be created: " + message);
    }
    window->_context = SDL_GL_CreateContext(window->_window);
    if (!window->_context) {
        message = SDL_GetError();
        SDL_DestroyWindow(window->_window);
        // Cleared so that the destructor, which runs on return, neither destroys the window again
        // nor quits the subsystems twice.
        window->_window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return fail("OpenGL ES 3 context could not be created: " + message);
    }
    SDL_GL_MakeCurrent(window->_window, window->_context);
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    window->_glVersion = version ? version : "";
    // _vsync starts at -1, so this 0 passes the early return in SetVSync and really reaches the
    // driver.
    window->SetVSync(0);
    Log::Infof("Window {}x{} on the {} video driver, {}", options.width, options.height, window->_driver,
               window->_glVersion);
    return window;
}

float Window::Dpi() const {
    float dpi = 0;
    const int display = SDL_GetWindowDisplayIndex(_window);
    if (display < 0 || SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) != 0 || dpi <= 0)
        return Screen::kFallbackDpi;
    return dpi;
}

// SDL 2 reports no covered edges for a desktop window (its safe area arrives only with SDL 3),
// and a desktop window has none: the whole drawable is safe.
ScreenInsets Window::SafeAreaInsets() const {
    return {};
}

void Window::SwapBuffers() {
    SDL_GL_SwapWindow(_window);
}

void Window::SetVSync(int count) {
    if (count == _vsync)
        return;
    // Stored before the driver answers, so a refused count is not tried again until a different
    // one is set. A count of 2 still gives interval 1.
    _vsync = count;
    if (SDL_GL_SetSwapInterval(count > 0 ? 1 : 0) != 0 && count > 0)
        Log::Warningf("Vertical sync is not available here: {}", SDL_GetError());
}

bool Window::Resize(int width, int height, bool fullScreen) {
    if (_offscreen) {
        SDL_SetWindowSize(_window, width, height);
        return true;
    }
    if (fullScreen && !_openedFullScreen) {
        // The game's quality tuning asks for a full-screen resolution, as on a phone; turning a
        // desktop player's window into the whole display (and a portrait game into a landscape
        // one) would be a surprise, so the window keeps its mode and size.
        return false;
    }
    // Mode first, then size: full-screen-desktop takes the display's size, so width and height
    // apply only to a windowed window.
    SDL_SetWindowFullscreen(_window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!fullScreen)
        SDL_SetWindowSize(_window, width, height);
    return true;
}

}  // namespace engine
