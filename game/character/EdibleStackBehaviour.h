#pragma once
// A pile of food: knows the items beneath it, switches their physics together, and offers the
// organiser's layouts as designer actions on the pile.

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "game/character/EdibleOrganizerBehaviour.h"

namespace Game::Scripts::Character {

class EdibleBehaviour;

class EdibleStackBehaviour final : public engine::Component {
public:
    std::shared_ptr<EdibleOrganizerBehaviour> _edibleOrganizerSO;

    void Initialize() {}
    void Dispose() {}
    void TogglePhysicsOnSiblings(bool enable);

    bool ResetStackPositions();
    bool OrganizeStackVertically();
    bool OrganizeStackHorizontally(int rowCount, float xOffset, float zOffSet);
    bool OrganizeStackCircular(int circularRowCount, float radiusMultiplier, float distanceToCenter,
                               float radiusOffset);
    bool OrganizeStackTriangular(int triangularCount, float radiusMultiplier, float distanceToCenter,
                                 float radiusOffset);

    // Collects the active items under the pile again (after an edit).
    void CollectEdibles();
    const std::vector<EdibleBehaviour*>& Edibles() const { return _edibles; }

    void Awake() override { CollectEdibles(); }

private:
    EdibleOrganizerBehaviour& Organizer();

    std::vector<EdibleBehaviour*> _edibles;
};

}  // namespace Game::Scripts::Character
