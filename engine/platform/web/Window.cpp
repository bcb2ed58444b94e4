// Browser backend of Window: SDL's emscripten driver on the page's canvas with a WebGL 2 context
// (the OpenGL ES 3.0 API the renderer speaks). The canvas fills the page's viewport and draws at
// the device's pixel ratio, under a notch too; the page's safe-area insets are passed to the UI,
// which keeps the HUD clear of them.

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>
#include <emscripten/emscripten.h>

#include "engine/log/Log.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"

namespace {

EM_JS(int, ViewportWidth, (), { return Math.max(1, Math.round(document.documentElement.clientWidth)); });
EM_JS(int, ViewportHeight, (), { return Math.max(1, Math.round(document.documentElement.clientHeight)); });
EM_JS(double, PixelRatio, (), { return window.devicePixelRatio || 1; });
// The page's env(safe-area-inset-*) in device pixels, read from the shell's probe element
// (#safe-area, padded by the four insets); edge 0 to 3 is left, top, right, bottom.
EM_JS(int, SafeAreaInset, (int edge), {
    const probe = document.getElementById("safe-area");
    if (!probe)
        return 0;
    const style = getComputedStyle(probe);
    const sides = [ style.paddingLeft, style.paddingTop, style.paddingRight, style.paddingBottom ];
    const css = parseFloat(sides[edge]) || 0;
    return Math.max(0, Math.round(css * (window.devicePixelRatio || 1)));
});

}  // namespace

namespace engine {

bool Window::DisplayAvailable() {
    return true;
}

std::unique_ptr<Window> Window::Create(const WindowOptions& options, std::string* error) {
    auto fail = [&](std::string text) -> std::unique_ptr<Window> {
        if (error)
            *error = text;
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return fail(std::string("SDL video could not start: ") + SDL_GetError());

    std::unique_ptr<Window> window(new Window());
    window->_driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    window->_offscreen = false;

    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

    // A resizable window follows the page's viewport; the size asked for only matters until then.
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
    window->_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_UNDEFINED,
                                       SDL_WINDOWPOS_UNDEFINED, ViewportWidth(), ViewportHeight(), flags);
    if (!window->_window) {
        const std::string message = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return fail("SDL window could not be created: " + message);
    }
    window->_context = SDL_GL_CreateContext(window->_window);
    if (!window->_context) {
        const std::string message = SDL_GetError();
        SDL_DestroyWindow(window->_window);
        window->_window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return fail("WebGL 2 context could not be created: " + message);
    }
    SDL_GL_MakeCurrent(window->_window, window->_context);
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    window->_glVersion = version ? version : "";
    const glm::ivec2 size = window->DrawableSize();
    Log::Infof("Window {}x{} on the {} video driver, {}", size.x, size.y, window->_driver,
               window->_glVersion);
    return window;
}

float Window::Dpi() const {
    return Screen::kFallbackDpi * static_cast<float>(PixelRatio());
}

ScreenInsets Window::SafeAreaInsets() const {
    return {SafeAreaInset(0), SafeAreaInset(1), SafeAreaInset(2), SafeAreaInset(3)};
}

// The browser presents the canvas after every animation frame.
void Window::SwapBuffers() {}

// A page always draws on the display's refresh.
void Window::SetVSync(int count) {
    _vsync = count;
}

// The page decides the canvas size: the viewport, whatever the game asks for.
bool Window::Resize(int, int, bool) {
    return false;
}

}  // namespace engine
