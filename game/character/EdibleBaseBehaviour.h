#pragma once
// Holds all food items of a level and counts them when the level is made; the level's progress
// is the number eaten divided by this count. It also keeps the list of the items still in play
// (enabled, so not yet eaten), updated as items are enabled and eaten, for whoever looks for
// food without searching the level's objects.

#include <cstddef>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Game::Scripts::Character {

class EdibleBehaviour;

class EdibleBaseBehaviour final : public engine::Component {
public:
    // The items active when the level was made, across every level made since (class-level).
    static inline int TotalObjectCount = 0;

    EdibleBaseBehaviour() = default;
    // A holder whose builder placed the items itself and lists them here, in hierarchy order, so
    // making it counts them without searching the level's objects (thousands of items with their
    // parts each).
    explicit EdibleBaseBehaviour(std::vector<engine::Ref<EdibleBehaviour>> placed);

    const std::vector<engine::Ref<EdibleBehaviour>>& Edibles() const { return _edibles; }
    // The items under this holder that are enabled, in no particular order.
    const std::vector<EdibleBehaviour*>& Remaining() const { return _remaining; }

    void Awake() override;

private:
    friend class EdibleBehaviour;
    void Add(EdibleBehaviour& edible);
    void Remove(EdibleBehaviour& edible);

    std::vector<engine::Ref<EdibleBehaviour>> _edibles;
    std::vector<engine::Ref<EdibleBehaviour>> _placed;
    bool _listed = false;  // the builder listed the items: no search
    std::vector<EdibleBehaviour*> _remaining;
};

}  // namespace Game::Scripts::Character
