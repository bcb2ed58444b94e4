/*
 * Every action here reads the pile's active items from the scene first, so that it works on the
 * food present now and not on an old list. The physics switch goes straight to the items, while
 * the layouts are passed to one organiser, whose true or false is returned unchanged. Layouts that
 * may add to the list they are given get a copy of it.
 */
#include "game/character/EdibleStackBehaviour.h"

#include "engine/core/GameObject.h"
#include "game/character/EdibleBehaviour.h"

namespace Game::Scripts::Character {

void EdibleStackBehaviour::CollectEdibles() {
    _edibles = GetComponentsInChildren<EdibleBehaviour>(false);
}

EdibleOrganizerBehaviour& EdibleStackBehaviour::Organizer() {
    // Made on first use, so a pile with no organiser assigned can still be arranged.
    if (!_edibleOrganizerSO)
        _edibleOrganizerSO = std::make_shared<EdibleOrganizerBehaviour>();
    return *_edibleOrganizerSO;
}

void EdibleStackBehaviour::TogglePhysicsOnSiblings(bool enable) {
    CollectEdibles();
    for (EdibleBehaviour* edible : _edibles)
        edible->TogglePhysics(enable);
}

bool EdibleStackBehaviour::ResetStackPositions() {
    CollectEdibles();
    return Organizer().ResetStackPositions(_edibles);
}

bool EdibleStackBehaviour::OrganizeStackVertically() {
    CollectEdibles();
    return Organizer().OrganizeStackVertically(_edibles);
}

bool EdibleStackBehaviour::OrganizeStackHorizontally(int rowCount, float xOffset, float zOffSet) {
    CollectEdibles();
    return Organizer().OrganizeStackHorizontally(_edibles, rowCount, xOffset, zOffSet);
}

bool EdibleStackBehaviour::OrganizeStackCircular(int circularRowCount, float radiusMultiplier,
                                                 float distanceToCenter, float radiusOffset) {
    CollectEdibles();
    // The layout appends clones and can leave destroyed ones in the list; the copy keeps those
    // pointers out of _edibles.
    std::vector<EdibleBehaviour*> list = _edibles;
    const bool done = Organizer().OrganizeStackCircular(list, circularRowCount, radiusMultiplier,
                                                        distanceToCenter, radiusOffset);
    // The layout may have added or destroyed items, so the list is read from the scene again.
    CollectEdibles();
    return done;
}

bool EdibleStackBehaviour::OrganizeStackTriangular(int triangularCount, float radiusMultiplier,
                                                   float distanceToCenter, float radiusOffset) {
    CollectEdibles();
    std::vector<EdibleBehaviour*> list = _edibles;
    return Organizer().OrganizeStackTriangular(list, triangularCount, radiusMultiplier, distanceToCenter,
                                               radiusOffset);
}

}  // namespace Game::Scripts::Character
