// Browser backend of the device's vibrations: the page's vibration API, which phones' browsers
// offer and most desktop browsers do not (nor any page before the player's first touch).

#include <emscripten/emscripten.h>

#include "engine/platform/PlatformBackend.h"

namespace {

// clang-format off
EM_JS(int, BrowserVibrate, (int milliseconds), {
    if (typeof navigator === "undefined" || typeof navigator.vibrate !== "function")
        return 0;
    try {
        return navigator.vibrate(milliseconds) ? 1 : 0;
    } catch (e) {
        return 0;
    }
});
// clang-format on

}  // namespace

namespace engine {

bool VibrateDevice(int milliseconds) {
    return BrowserVibrate(milliseconds) != 0;
}

}  // namespace engine
