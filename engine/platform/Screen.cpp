/*
 * Clamps what callers set and holds one pending resolution request for the window to collect.
 * SetSizeFromWindow changes the size without making a request, so the window's own resizes are not
 * sent back to it.
 */
#include "engine/platform/Screen.h"

#include <algorithm>

namespace engine {

void Screen::SetResolution(int width, int height, bool fullScreen) {
    _width = std::max(1, width);
    _height = std::max(1, height);
    _fullScreen = fullScreen;
    // A second call before the request is taken replaces the first.
    _request = ResolutionRequest{_width, _height, fullScreen};
}

std::optional<Screen::ResolutionRequest> Screen::TakeResolutionRequest() {
    auto request = _request;
    _request.reset();
    return request;
}

const std::vector<std::string>& Screen::QualityNames() {
    static const std::vector<std::string> names{"Low", "Medium", "High"};
    return names;
}

void Screen::SetQualityLevel(int level) {
    _qualityLevel = std::clamp(level, 0, static_cast<int>(QualityNames().size()) - 1);
}

void Screen::SetVSyncCount(int count) {
    _vSyncCount = std::clamp(count, 0, 4);
}

// Vertical sync takes over the pacing, so it gives 0 whatever the target; without it, a target of
// 60 gives about 0.0167.
double Screen::FrameInterval() const {
    if (_vSyncCount > 0 || _targetFrameRate <= 0)
        return 0.0;
    return 1.0 / _targetFrameRate;
}

void Screen::SetSafeAreaInsets(const ScreenInsets& insets) {
    _safeAreaInsets = {std::max(0, insets.left), std::max(0, insets.top), std::max(0, insets.right),
                       std::max(0, insets.bottom)};
}

void Screen::SetSizeFromWindow(int width, int height) {
    _width = std::max(1, width);
    _height = std::max(1, height);
}

}  // namespace engine
