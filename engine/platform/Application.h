#pragma once
// What the program knows about itself and the device it runs on (version, identifier, platform,
// language, OS and model), and opening web links in the system browser.

#include <functional>
#include <string>
#include <string_view>

namespace engine {

class Application {
public:
    // The version text of the build: the project version of the root CMakeLists.txt, e.g. "0.2.0".
    static std::string Version();
    // The package identifier the stores know the game by.
    static std::string Identifier();
    // The platform the program runs on: "Linux", "Android" or "IPhonePlayer".
    static std::string PlatformName();
    static bool IsMobilePlatform();
    // The user's language as an English name ("English", "German"...), from the locale settings;
    // "English" when none is set.
    static std::string SystemLanguage();
    // The language name for a locale text such as "de_DE.UTF-8" ("Unknown" for an unknown code).
    static std::string LanguageNameFromLocale(std::string_view locale);
    // The operating system, e.g. "Linux 6.1.0-18-amd64 x86_64".
    static std::string DeviceOs();
    // The device model, e.g. the board's product name; "PC" when it cannot be read.
    static std::string DeviceModel();
    // Where the program was delivered from, when it was: a browser page's origin
    // ("https://play.example.test"). Empty for an installed program.
    static std::string HomeAddress();

    // Opens an http or https link in the system browser. Anything else (other schemes, no host,
    // spaces or control characters) is refused with a logged error, because links can come from
    // outside text. Returns whether the link was handed on.
    static bool OpenURL(std::string_view url);
    static bool IsOpenableUrl(std::string_view url);
    // Replaces what opens an accepted link (tests record instead of starting a browser); an empty
    // function restores the system browser.
    using UrlHandler = std::function<bool(const std::string& url)>;
    static void SetUrlHandler(UrlHandler handler);
};

}  // namespace engine
