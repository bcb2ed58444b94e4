#pragma once
// The program's SDL2 window with an OpenGL ES 3 context. Without a display (no DISPLAY or
// WAYLAND_DISPLAY) it uses SDL's offscreen video driver, where Mesa renders in software through
// EGL, so the same program draws and takes screenshots on a headless machine.

#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "engine/platform/Screen.h"

struct SDL_Window;

namespace engine {

struct WindowOptions {
    std::string title = "Nomfare";
    int width = 540;
    int height = 960;
    bool fullScreen = false;
    bool resizable = true;
    // Forces the offscreen driver even where a display exists.
    bool offscreen = false;
};

class Window {
public:
    // Opens a window and makes its GL context current; null with `error` filled when SDL or the
    // GL context cannot be had.
    static std::unique_ptr<Window> Create(const WindowOptions& options, std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* Handle() const { return _window; }
    glm::ivec2 DrawableSize() const;
    float Dpi() const;
    // The drawable's edges covered by the device (a notch, rounded corners), in pixels.
    ScreenInsets SafeAreaInsets() const;
    bool Offscreen() const { return _offscreen; }
    // E.g. "offscreen", "x11", "wayland".
    const std::string& VideoDriver() const { return _driver; }
    // The GL version text of the context ("OpenGL ES 3.2 Mesa ...").
    const std::string& GlVersion() const { return _glVersion; }

    void MakeCurrent();
    void SwapBuffers();
    // 0 = off; 1 = wait for every refresh (where the driver allows it).
    void SetVSync(int count);
    // A resolution the game asks for. On a phone "full screen" is the only way an app is shown; a
    // desktop window the player opened as a window stays one, at the size the player gave it.
    // True when the window now has the size asked for; false when it keeps its own (a desktop
    // window asked to fill the display, or a page, which sizes its canvas itself).
    bool Resize(int width, int height, bool fullScreen);
    void SetTitle(const std::string& title);
    void SetCursorVisible(bool visible);

    // Whether a display server looks available (else the offscreen driver is used).
    static bool DisplayAvailable();

private:
    Window() = default;
    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    bool _offscreen = false;
    bool _openedFullScreen = false;  // the player asked for the whole display
    int _vsync = -1;
    std::string _driver;
    std::string _glVersion;
};

}  // namespace engine
