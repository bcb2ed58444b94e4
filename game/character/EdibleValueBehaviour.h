#pragma once
// The coin range paid at the exchange for one item of each kind of food.

#include <map>
#include <utility>

#include "game/character/EdibleType.h"

namespace Game::Scripts::Character {

class EdibleValueBehaviour {
public:
    EdibleValueBehaviour();

    // Kind -> (minimum, maximum) coins.
    std::map<EdibleType, std::pair<float, float>> EdibleValueDictionary;
};

}  // namespace Game::Scripts::Character
