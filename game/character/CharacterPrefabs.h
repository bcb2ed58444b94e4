#pragma once
// The character and food templates, built from primitives and registered as prefabs: the player
// (a big head with a face, tongue and trail on a small ragdoll body), the eat burst, and one
// prefab per kind of food with its size, calories and colours.

#include <string>

#include "engine/base/Color.h"
#include "game/character/EdibleType.h"

namespace Game::Scripts::Character {

struct EdibleRecipe {
    float size = 5;     // the smallest mouth size that swallows it
    float calorie = 2;  // how much of the belly it fills
    float radius = 0.25f;
    engine::Color color = engine::Color::White();
    engine::Color fragment = engine::Color::White();
};

class CharacterPrefabs {
public:
    static constexpr const char* PlayerPath = "Prefabs/Player";
    static constexpr const char* EatParticlePath = "Prefabs/EatParticle";
    // "Prefabs/Edibles/" + the kind's name.
    static const std::string& EdiblePath(EdibleType type);
    static EdibleRecipe RecipeOf(EdibleType type);
    // Registers every prefab of the character and its food (again after a Resources::Clear).
    static void Register();
};

}  // namespace Game::Scripts::Character
