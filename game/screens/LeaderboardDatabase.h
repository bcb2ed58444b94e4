#pragma once
// Invented identities for the competitor rows: a random first name and a random country flag,
// "YOU" and the rest-of-world flag for the player.

#include <array>
#include <string>

#include "engine/core/Component.h"
#include "game/screens/CountryFlagsContainer.h"

namespace Protokit::TavloFakeLeaderboard::Scripts {

using ::Game::Scripts::UI::Sprite;

class LeaderboardDatabase : public engine::Component {
public:
    static inline const std::array<std::string, 20> names = {
        "Luke",   "Marianna", "Wilson",     "Annabel", "Marshall", "Dawson",   "Anderson",
        "Jake",   "Ainsley",  "Jacqueline", "Pierre",  "Princess", "Ireland",  "Sam",
        "Maximo", "David",    "Hannah",     "Kristin", "Lia",      "Christine"};

    // The flags; the painted default set when the scene sets none.
    const ::Game::Scripts::Models::Leaderboards::CountryFlagsContainer* _countryFlagsContainer = nullptr;

    const std::string& PlayerCountryCode() const { return _playerCountryCode; }
    void SetPlayerCountryCode(std::string code) { _playerCountryCode = std::move(code); }

    std::string GetName(bool isPlayer) const;
    Sprite GetFlag(bool isPlayer) const;

private:
    const ::Game::Scripts::Models::Leaderboards::CountryFlagsContainer& Flags() const;
    std::string _playerCountryCode;
};

}  // namespace Protokit::TavloFakeLeaderboard::Scripts
