#pragma once
// Holds all food items of a level and counts them when the level is made; the level's progress
// is the number eaten divided by this count.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Game::Scripts::Character {

class EdibleBehaviour;

class EdibleBaseBehaviour : public engine::Component {
public:
    // The items active when the level was made, across every level made since (class-level).
    static inline int TotalObjectCount = 0;

    const std::vector<engine::Ref<EdibleBehaviour>>& Edibles() const { return _edibles; }

    void Awake() override;

private:
    std::vector<engine::Ref<EdibleBehaviour>> _edibles;
};

}  // namespace Game::Scripts::Character
