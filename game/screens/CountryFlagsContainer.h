#pragma once
// The flags shown beside competitor names, by lower-case country code, with a default flag for
// codes it does not know. The flags are painted in code ("row" is the player's rest-of-world flag).

#include <string>

#include "game/screens/ScreenArt.h"
#include "runtime/utils/SerializableDictionary.h"

namespace Game::Scripts::Models::Leaderboards {

using ::Game::Scripts::UI::Sprite;

class CountryFlagsDictionary : public TavloUtils::SerializableDictionary<std::string, Sprite> {};

class CountryFlagsContainer {
public:
    Sprite _defaultFlag;

    const CountryFlagsDictionary& Flags() const { return _flags; }
    CountryFlagsDictionary& MutableFlags() { return _flags; }

    // The flag of a country code (any case); the default flag for an unknown code. An empty code
    // is logged as an error and looked up as "NaN".
    Sprite GetFlag(std::string countryCode) const;
    // A uniformly random code among the known flags (empty when there are none).
    std::string GetRandomCountryCode() const;

    // The container with every flag painted in code and its default flag.
    static const CountryFlagsContainer& Default();

private:
    CountryFlagsDictionary _flags;
};

}  // namespace Game::Scripts::Models::Leaderboards
