// template_game: a new game's starting point on the Nomfare libraries. Opens a window (offscreen
// where there is no display); --headless simulates without one, --autoplay lets a scripted finger
// roll the ball into the ring.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/base/Version.h"
#include "src/TemplateGame.h"

namespace {

constexpr const char* kUsage =
    "Usage: template_game [--headless] [--offscreen] [--autoplay] [--data-dir DIR] [--screenshot DIR]\n"
    "                     [--screenshot-every K] [--version]\n"
    "  --headless        simulate without a window; ends once the client has initialised\n"
    "  --offscreen       render without showing a window\n"
    "  --autoplay        a scripted finger rolls the ball into the ring; ends after the win\n"
    "  --data-dir DIR    folder for the saved stat, the settings and the local service's database\n"
    "  --screenshot DIR  write pictures of a rendered run's frames into DIR\n"
    "  --screenshot-every K  frames between two pictures (30)\n"
    "  --version         print the game's version and the libraries' and exit\n";

}  // namespace

int main(int argc, char** argv) {
    templategame::TemplateOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--offscreen") {
            options.offscreen = true;
        } else if (arg == "--autoplay") {
            options.autoplay = true;
        } else if (arg == "--data-dir" && i + 1 < argc) {
            options.dataDir = argv[++i];
        } else if (arg == "--screenshot" && i + 1 < argc) {
            options.screenshotDir = argv[++i];
        } else if (arg == "--screenshot-every" && i + 1 < argc) {
            options.screenshotEvery = std::atoi(argv[++i]);
            if (options.screenshotEvery < 1) {
                std::fprintf(stderr, "template_game: --screenshot-every takes a whole number above 0\n");
                return 2;
            }
        } else if (arg == "--version") {
            // The game's own version (its project's) and the one of the libraries built into it.
            std::printf("template_game %s (Nomfare libraries %s)\n", TEMPLATE_GAME_VERSION,
                        std::string(engine::ProjectVersion()).c_str());
            return 0;
        } else if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "template_game: unknown argument '%s'\n%s", argv[i], kUsage);
            return 2;
        }
    }
    return templategame::RunTemplateGame(options);
}
