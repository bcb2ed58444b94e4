#pragma once
// The screen the game renders to: its size in pixels, density, full-screen flag, the graphics
// quality level, the target frame rate and vertical sync. One per world; the window backend keeps
// it in step with the real window, and without a window it simply holds what was set.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/World.h"

namespace engine {

// Pixels of each screen edge that something covers (a notch, rounded corners, a home bar).
struct ScreenInsets {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const ScreenInsets&) const = default;
};

class Screen : public WorldService {
public:
    static constexpr int kDefaultWidth = 540;
    static constexpr int kDefaultHeight = 960;
    // Density reported when the display cannot tell (a desktop monitor's usual value).
    static constexpr float kFallbackDpi = 96.0f;

    static Screen& Current() { return World::Current().Service<Screen>(); }

    // The size the game renders at, in pixels.
    int Width() const { return _width; }
    int Height() const { return _height; }
    float Dpi() const { return _dpi; }
    bool FullScreen() const { return _fullScreen; }

    // Changes the rendering size (clamped to at least 1 x 1) and asks the window to follow.
    void SetResolution(int width, int height, bool fullScreen);
    // The request the window backend has not applied yet, taken once.
    struct ResolutionRequest {
        int width;
        int height;
        bool fullScreen;
    };
    std::optional<ResolutionRequest> TakeResolutionRequest();

    // Graphics quality levels, cheapest first.
    static const std::vector<std::string>& QualityNames();
    int QualityLevel() const { return _qualityLevel; }
    // Out-of-range levels are clamped to the nearest existing one.
    void SetQualityLevel(int level);

    // Frames per second the loop aims for; -1 means as fast as the display allows.
    int TargetFrameRate() const { return _targetFrameRate; }
    void SetTargetFrameRate(int fps) { _targetFrameRate = fps <= 0 ? -1 : fps; }
    // 0 = no vertical sync, 1 = every display refresh, 2 = every second one.
    int VSyncCount() const { return _vSyncCount; }
    void SetVSyncCount(int count);
    // Seconds a frame should last under the current settings (0 = no pacing by the loop).
    double FrameInterval() const;

    // Whether the system mouse cursor shows over the window (a game may draw its own).
    bool CursorVisible() const { return _cursorVisible; }
    void SetCursorVisible(bool visible) { _cursorVisible = visible; }

    // The covered edges, in pixels; the UI keeps what must stay readable clear of them. Zero
    // where the platform reports nothing covered (a desktop window).
    const ScreenInsets& SafeAreaInsets() const { return _safeAreaInsets; }
    // Negative values count as zero.
    void SetSafeAreaInsets(const ScreenInsets& insets);

    // Backend side: the real drawable size and density.
    void SetSizeFromWindow(int width, int height);
    void SetDpi(float dpi) { _dpi = dpi > 0 ? dpi : kFallbackDpi; }

private:
    int _width = kDefaultWidth;
    int _height = kDefaultHeight;
    float _dpi = kFallbackDpi;
    bool _fullScreen = false;
    std::optional<ResolutionRequest> _request;
    int _qualityLevel = 2;
    int _targetFrameRate = -1;
    int _vSyncCount = 0;
    bool _cursorVisible = true;
    ScreenInsets _safeAreaInsets;
};

}  // namespace engine
