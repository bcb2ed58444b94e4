#include "game/character/EdibleBaseBehaviour.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "game/character/EdibleBehaviour.h"

namespace Game::Scripts::Character {

void EdibleBaseBehaviour::Awake() {
    _edibles.clear();
    for (EdibleBehaviour* edible : GetComponentsInChildren<EdibleBehaviour>(false))
        _edibles.emplace_back(edible);
    TotalObjectCount = static_cast<int>(_edibles.size());
    engine::Log::Info("TotalObjectCount" + std::to_string(TotalObjectCount));
}

}  // namespace Game::Scripts::Character
