#include "game/character/EdibleBaseBehaviour.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "game/character/EdibleBehaviour.h"

namespace Game::Scripts::Character {

void EdibleBaseBehaviour::Awake() {
    _edibles.clear();
    for (EdibleBehaviour* edible : GetComponentsInChildren<EdibleBehaviour>(false)) {
        _edibles.emplace_back(edible);
        // Items enabled before their holder existed join now; later ones join as they are enabled.
        edible->_base = this;
        if (edible->IsActiveAndEnabled())
            Add(*edible);
    }
    TotalObjectCount = static_cast<int>(_edibles.size());
    engine::Log::Info("TotalObjectCount" + std::to_string(TotalObjectCount));
}

void EdibleBaseBehaviour::Add(EdibleBehaviour& edible) {
    const std::size_t at = edible._remainingIndex;
    if (at < _remaining.size() && _remaining[at] == &edible)
        return;
    edible._remainingIndex = _remaining.size();
    _remaining.push_back(&edible);
}

void EdibleBaseBehaviour::Remove(EdibleBehaviour& edible) {
    const std::size_t at = edible._remainingIndex;
    edible._remainingIndex = EdibleBehaviour::kNotRemaining;
    if (at >= _remaining.size() || _remaining[at] != &edible)
        return;
    // The last item takes the leaver's place, so leaving costs the same however many remain.
    EdibleBehaviour* last = _remaining.back();
    _remaining[at] = last;
    last->_remainingIndex = at;
    _remaining.pop_back();
}

}  // namespace Game::Scripts::Character
