#include "game/character/EdibleBaseBehaviour.h"

#include <string>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "game/character/EdibleBehaviour.h"

namespace Game::Scripts::Character {

EdibleBaseBehaviour::EdibleBaseBehaviour(std::vector<engine::Ref<EdibleBehaviour>> placed)
    : _placed(std::move(placed)), _listed(true) {}

void EdibleBaseBehaviour::Awake() {
    std::vector<EdibleBehaviour*> found;
    if (_listed) {
        // The same items a search would find: those still there, active, and under this holder.
        found.reserve(_placed.size());
        for (const auto& ref : _placed)
            if (EdibleBehaviour* edible = ref.Get(); edible && edible->GetGameObject()->ActiveInHierarchy() &&
                                                     edible->GetTransform()->IsChildOf(*GetTransform()))
                found.push_back(edible);
        _placed.clear();
        _placed.shrink_to_fit();
    } else {
        found = GetComponentsInChildren<EdibleBehaviour>(false);
    }
    _edibles.clear();
    _edibles.reserve(found.size());
    for (EdibleBehaviour* edible : found) {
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
