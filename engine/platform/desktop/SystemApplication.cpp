// Desktop backend of Application: facts from the kernel and the locale environment, links opened
// with the desktop's opener.

#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <fmt/format.h>

#include "engine/log/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlatformBackend.h"

extern char** environ;

namespace engine {
namespace {

std::string Trim(std::string text) {
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
    text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
    return text;
}

}  // namespace

// Starts the desktop's browser opener without a shell, so the link is one argument and nothing in
// it is interpreted.
bool OpenLinkOutsideTheGame(const std::string& url) {
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Log::Errorf("Could not start the browser for a link (xdg-open: error {})", rc);
        return false;
    }
    // Reap the opener when it ends so it leaves no zombie behind.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

std::string Application::PlatformName() {
#if defined(__ANDROID__)
    return "Android";
#elif defined(__APPLE__)
    return "IPhonePlayer";
#else
    return "Linux";
#endif
}

std::string Application::SystemLanguage() {
    // The same precedence the C library uses for messages.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return LanguageNameFromLocale(value);
    }
    return "English";
}

std::string Application::DeviceOs() {
    utsname info{};
    if (uname(&info) != 0)
        return "Linux";
    return fmt::format("{} {} {}", info.sysname, info.release, info.machine);
}

std::string Application::DeviceModel() {
    std::ifstream file("/sys/class/dmi/id/product_name");
    std::string model;
    if (file)
        std::getline(file, model);
    model = Trim(model);
    return model.empty() ? "PC" : model;
}

std::string Application::HomeAddress() {
    return {};
}

}  // namespace engine
