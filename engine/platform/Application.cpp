/*
 * Turns platform and locale facts into plain answers and screens web links before they are handed
 * on. OpenURL runs each link through IsOpenableUrl; a refused link is logged in escaped form, an
 * accepted one goes to the installed handler or, when there is none, to the platform's own opener.
 * That handler is changeable state shared by the whole process, read and replaced under one mutex.
 */
#include "engine/platform/Application.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "engine/base/Version.h"
#include "engine/log/Log.h"
#include "engine/platform/PlatformBackend.h"

namespace engine {
namespace {

std::mutex& HandlerMutex() {
    static std::mutex mutex;
    return mutex;
}

// Callers hold HandlerMutex() while they use the returned reference. Being a function-local
// static, it is built on first use, so it can be set even during static initialization.
Application::UrlHandler& Handler() {
    static Application::UrlHandler handler;
    return handler;
}

// The link as it may be shown in a log line: control characters escaped.
std::string Printable(std::string_view text) {
    std::string out;
    // At most 200 bytes are taken, so a huge link cannot flood the log. A newline comes out as
    // \x0a, which keeps the entry on one line.
    for (char c : text.substr(0, 200)) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            out += fmt::format("\\x{:02x}", u);
        else
            out += c;
    }
    if (text.size() > 200)
        out += "...";
    return out;
}

}  // namespace

std::string Application::Version() {
    return std::string(ProjectVersion());
}

std::string Application::Identifier() {
    return "com.nomfare.game";
}

bool Application::IsMobilePlatform() {
    const std::string name = PlatformName();
    return name == "Android" || name == "IPhonePlayer";
}

std::string Application::LanguageNameFromLocale(std::string_view locale) {
    std::string code;
    for (char c : locale) {
        // The code is the leading run of letters: "de_DE.UTF-8" stops at the underscore and gives
        // "de", while "C.UTF-8" gives "c".
        if (!std::isalpha(static_cast<unsigned char>(c)))
            break;
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    static const std::pair<const char*, const char*> names[] = {
        {"en", "English"},   {"de", "German"},     {"fr", "French"},     {"es", "Spanish"},
        {"it", "Italian"},   {"pt", "Portuguese"}, {"ru", "Russian"},    {"tr", "Turkish"},
        {"ja", "Japanese"},  {"ko", "Korean"},     {"zh", "Chinese"},    {"nl", "Dutch"},
        {"pl", "Polish"},    {"sv", "Swedish"},    {"da", "Danish"},     {"fi", "Finnish"},
        {"nb", "Norwegian"}, {"no", "Norwegian"},  {"cs", "Czech"},      {"el", "Greek"},
        {"hu", "Hungarian"}, {"ro", "Romanian"},   {"uk", "Ukrainian"},  {"ar", "Arabic"},
        {"he", "Hebrew"},    {"th", "Thai"},       {"vi", "Vietnamese"}, {"id", "Indonesian"},
    };
    if (code.empty() || code == "c" || code == "posix")
        return "English";
    for (const auto& [iso, name] : names)
        if (code == iso)
            return name;
    return "Unknown";
}

bool Application::IsOpenableUrl(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos)
        return false;
    std::string scheme;
    for (char c : url.substr(0, colon))
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https")
        return false;
    const std::string_view rest = url.substr(colon + 1);
    if (rest.substr(0, 2) != "//")
        return false;
    // With no path, query or fragment the search gives npos, and substr clamps the huge length to
    // what is left. For a rest of "//a@b/c" the slash is found at 5, so three characters, "a@b",
    // are taken and the host is "b".
    const std::string_view authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
    // The host is what follows any user information.
    const std::string_view host =
        authority.substr(authority.rfind('@') == std::string_view::npos ? 0 : authority.rfind('@') + 1);
    if (host.empty() || host.front() == ':')
        return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

bool Application::OpenURL(std::string_view url) {
    if (!IsOpenableUrl(url)) {
        Log::Errorf("Refused to open the link \"{}\": only http and https links are opened", Printable(url));
        return false;
    }
    UrlHandler handler;
    {
        // The handler is copied under the lock and called after its release: the mutex is not
        // recursive, so a handler that calls SetUrlHandler would otherwise lock it twice.
        std::lock_guard lock(HandlerMutex());
        handler = Handler();
    }
    const std::string link(url);
    if (handler)
        return handler(link);
    return OpenLinkOutsideTheGame(link);
}

void Application::SetUrlHandler(UrlHandler handler) {
    std::lock_guard lock(HandlerMutex());
    Handler() = std::move(handler);
}

}  // namespace engine
