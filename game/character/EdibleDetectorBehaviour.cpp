/*
 * Solid contacts drive one open flag: food the character can eat opens the mouth to the item's
 * bound size, and food leaving, or the character's ItemEaten event, closes it. The character is
 * reached through the head and may not be there yet at Start, so subscribing is tried again on
 * later contacts until it succeeds.
 */
#include "game/character/EdibleDetectorBehaviour.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/character/CharacterController.h"
#include "game/character/EdibleBehaviour.h"
#include "game/character/HeadBehaviour.h"

namespace Game::Scripts::Character {

void EdibleDetectorBehaviour::Start() {
    Subscribe();
}

// Can be called repeatedly: _subscribed keeps CloseMouth from being added to the event twice.
void EdibleDetectorBehaviour::Subscribe() {
    HeadBehaviour* head = _head.Get();
    if (!head || !head->Character() || _subscribed)
        return;
    _itemEatenToken = head->Character()->ItemEaten.Add(this, &EdibleDetectorBehaviour::CloseMouth);
    _subscribed = true;
}

void EdibleDetectorBehaviour::OnDestroy() {
    HeadBehaviour* head = _head.Get();
    if (_subscribed && head && head->Character())
        head->Character()->ItemEaten.Remove(_itemEatenToken);
    _subscribed = false;
}

void EdibleDetectorBehaviour::OnTriggerEnter(engine::Collider& other) {
    // The item's own touch sensor would report the same item twice.
    if (other.IsTrigger())
        return;
    // A character initialised after this detector started is picked up on first contact.
    Subscribe();
    HeadBehaviour* head = _head.Get();
    EdibleBehaviour* edible = other.GetGameObject()->GetComponent<EdibleBehaviour>();
    if (!head || !edible || !head->Character())
        return;
    if (!head->Character()->CanEat(edible))
        return;
    _isMouthOpened = true;
    head->OpenMouth(edible->BoundSize());
}

void EdibleDetectorBehaviour::OnTriggerExit(engine::Collider& other) {
    if (other.IsTrigger() || !_isMouthOpened)
        return;
    if (EdibleBehaviour* edible = other.GetGameObject()->GetComponent<EdibleBehaviour>())
        CloseMouth(edible);
}

// Serves both the eaten event and the exit path; which item it was makes no difference, because
// the flag covers the mouth as a whole.
void EdibleDetectorBehaviour::CloseMouth(EdibleBehaviour* edible) {
    (void)edible;
    _isMouthOpened = false;
    if (HeadBehaviour* head = _head.Get())
        head->CloseMouth(nullptr);
}

}  // namespace Game::Scripts::Character
