#pragma once
// One league of the competitor leaderboard: its name, the rank a player starts at in it, and the
// inclusive bounds of the places gained per finished level.

#include <string>
#include <vector>

namespace Protokit::TavloFakeLeaderboard::UI {

struct LeagueData {
    std::string LeagueName;
    int PlayerCount = 0;
    int MINProgressAmount = 0;
    int MAXProgressAmount = 0;

    // The game's leagues, first league first.
    static std::vector<LeagueData> DefaultLeagues() {
        return {
            {"BRONZE", 150, 15, 30},     {"SILVER", 300, 25, 45},     {"GOLD", 600, 40, 80},
            {"PLATINUM", 1200, 70, 140}, {"DIAMOND", 2500, 120, 240},
        };
    }
};

}  // namespace Protokit::TavloFakeLeaderboard::UI
