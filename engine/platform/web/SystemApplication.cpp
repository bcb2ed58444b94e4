// Browser backend of Application: facts from the browser (language, user agent) and links opened
// in a new tab without giving the opened page a handle on the game's.

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <string>

#include "engine/platform/Application.h"
#include "engine/platform/PlatformBackend.h"

namespace {

EM_JS(char*, PageOrigin, (), { return stringToNewUTF8(location.origin); });
EM_JS(char*, BrowserLanguage, (), { return stringToNewUTF8(navigator.language || "en"); });
EM_JS(char*, BrowserUserAgent, (), { return stringToNewUTF8(navigator.userAgent || ""); });
// clang-format off
EM_JS(int, BrowserIsMobile, (), {
    return /Android|iPhone|iPad|iPod|Mobile/.test(navigator.userAgent || "") ? 1 : 0;
});
// clang-format on
EM_JS(int, BrowserOpenTab, (const char* url), {
    window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
    return 1;
});

std::string Take(char* text) {
    std::string value = text ? text : "";
    std::free(text);
    return value;
}

}  // namespace

namespace engine {

bool OpenLinkOutsideTheGame(const std::string& url) {
    return BrowserOpenTab(url.c_str()) != 0;
}

std::string Application::PlatformName() {
    return "WebGLPlayer";
}

std::string Application::SystemLanguage() {
    // "de-DE" has the same language code as the locale text "de_DE".
    return LanguageNameFromLocale(Take(BrowserLanguage()));
}

std::string Application::DeviceOs() {
    return Take(BrowserUserAgent());
}

std::string Application::DeviceModel() {
    return BrowserIsMobile() ? "Mobile browser" : "Browser";
}

std::string Application::HomeAddress() {
    return Take(PageOrigin());
}

}  // namespace engine
