#pragma once
// Runs the organiser's layout on a pile of a level: builds the pile's items from the real food
// prefab in the current world (the pile's root at the origin), lays them out and reads back where
// they went, relative to the pile. Used by the level tool to store positions in a level file and by
// the game for piles that carry none.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/content/LevelFile.h"
#include "game/character/EdibleType.h"

namespace nomfare {

struct PileLayoutResult {
    // One position per item the layout placed, in the organiser's order. The rings may place more
    // or fewer items than the pile had (they clone the first item or remove the rest), and the
    // triangles use only as many as their edges hold: the pile's count becomes positions.size().
    std::vector<glm::vec3> positions;
    // Empty on success, else one line naming the pile and the layout.
    std::string error;
    // When the pile is too short for the layout: the fewest items it takes (0 when more than
    // engine::LevelFile::MaxItemsPerPile), and how many the pile has.
    bool tooShort = false;
    int needed = 0;
    int available = 0;

    explicit operator bool() const { return error.empty(); }
};

// The food kind named `name` ("Macaron", "HotDog", ...).
std::optional<Game::Scripts::Character::EdibleType> EdibleFromName(std::string_view name);

// Lays out `pile.count` items of the pile's food with `layout` (whose kind must not be None). The
// food prefabs must be registered. Nothing is left in the world afterwards.
PileLayoutResult RunPileLayout(const engine::LevelPile& pile, const engine::LevelPileLayout& layout);

}  // namespace nomfare
