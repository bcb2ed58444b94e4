/*
 * Supplies the name and flag of a leaderboard row, fixed for the player and drawn at random for
 * competitors. Each draw is independent, so a name may appear twice in one window.
 */
#include "game/screens/LeaderboardDatabase.h"

#include "engine/core/Random.h"

namespace Protokit::TavloFakeLeaderboard::Scripts {

const Game::Scripts::Models::Leaderboards::CountryFlagsContainer& LeaderboardDatabase::Flags() const {
    return _countryFlagsContainer ? *_countryFlagsContainer
                                  : Game::Scripts::Models::Leaderboards::CountryFlagsContainer::Default();
}

std::string LeaderboardDatabase::GetName(bool isPlayer) const {
    if (isPlayer)
        return "YOU";
    // Relies on Range leaving out its upper bound, since the array's size is not a valid index.
    return names[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(names.size())))];
}

Sprite LeaderboardDatabase::GetFlag(bool isPlayer) const {
    const auto& flags = Flags();
    if (isPlayer)
        return flags.GetFlag("row");
    return flags.GetFlag(flags.GetRandomCountryCode());
}

}  // namespace Protokit::TavloFakeLeaderboard::Scripts
