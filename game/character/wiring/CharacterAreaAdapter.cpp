/*
 * Lets the level's areas talk to a character without knowing its controller. An area starts from a
 * collider, FindFor turns that into the adapter, and the calls made on it are passed to the
 * CharacterController on the same object. The adapter keeps no state and looks the controller up
 * on each call; when there is none, queries return neutral values and commands do nothing.
 */
#include "game/character/wiring/CharacterAreaAdapter.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/character/HeadBehaviour.h"
#include "game/character/wiring/EconomyAreaSeams.h"

namespace Game::Scripts::Character {

using Protokit::Game::Scripts::Controllers::CharacterController;

// Goes from the collider to the head on the same object, then to the character that head belongs
// to. The adapter sits on the character's object, not the head's, and is created here if this is
// the first contact.
CharacterAreaAdapter* CharacterAreaAdapter::FindFor(engine::Collider& collider) {
    HeadBehaviour* head = collider.GetGameObject()->GetComponent<HeadBehaviour>();
    if (!head || !head->Character())
        return nullptr;
    return For(*head->Character());
}

// Looking before adding keeps repeated calls on one adapter, so areas that store the pointer and
// areas that look it up get the same object.
CharacterAreaAdapter* CharacterAreaAdapter::For(CharacterController& controller) {
    engine::GameObject* object = controller.GetGameObject();
    auto* adapter = object->GetComponent<CharacterAreaAdapter>();
    return adapter ? adapter : object->AddComponent<CharacterAreaAdapter>();
}

CharacterController* CharacterAreaAdapter::Controller() const {
    return GetComponent<CharacterController>();
}

std::size_t CharacterAreaAdapter::EatenItemCount() const {
    CharacterController* c = Controller();
    return c ? c->EatenItemList.size() : 0;
}

// Valid indexes run from 0, the oldest item, to the count minus one; with three items, index 3
// gives -1. Callers must test for -1 before using the result as a kind.
int CharacterAreaAdapter::EatenItemKind(std::size_t index) const {
    CharacterController* c = Controller();
    if (!c || index >= c->EatenItemList.size())
        return -1;
    return static_cast<int>(c->EatenItemList[index]);
}

// Removing the front item shifts the others down by one, so an index read earlier now names a
// different item. To empty the belly in order, read index 0 and then remove, repeatedly.
void CharacterAreaAdapter::RemoveOldestEatenItem() {
    CharacterController* c = Controller();
    if (c && !c->EatenItemList.empty())
        c->EatenItemList.erase(c->EatenItemList.begin());
}

float CharacterAreaAdapter::Calorie() const {
    CharacterController* c = Controller();
    return c ? c->Stat.Calorie() : 0.0f;
}

void CharacterAreaAdapter::SetCalorie(float calorie) {
    if (CharacterController* c = Controller())
        c->Stat.SetCalorie(calorie);
}

void CharacterAreaAdapter::HideGuidingArrow() {
    if (CharacterController* c = Controller())
        c->ToggleNavigation(false);
}

// The area is handed on as its seam, the type the controller works with. With no controller the
// callback is dropped without being called.
void CharacterAreaAdapter::EnteredExchangeArea(Economy::ExchangeAreaBehaviour& area,
                                               std::function<void()> onReadyToStart) {
    if (CharacterController* c = Controller())
        c->EnteredExchangeArea(EconomyExchangeAreaSeam::For(area), std::move(onReadyToStart));
}

void CharacterAreaAdapter::OnExitExchangeArea() {
    if (CharacterController* c = Controller())
        c->OnExitExchangeArea();
}

void CharacterAreaAdapter::OnUpgradeAreaEnter(Economy::UpgradeAreaBehaviour& area) {
    if (CharacterController* c = Controller())
        c->OnUpgradeAreaEnter(EconomyUpgradeAreaSeam::For(area));
}

void CharacterAreaAdapter::ChangeAnimation(Economy::AnimationType type) {
    if (CharacterController* c = Controller())
        c->ChangeAnimation(type);
}

void CharacterAreaAdapter::CheckNextLevelLockState() {
    if (CharacterController* c = Controller())
        c->CheckNextLevelLockState();
}

void CharacterAreaAdapter::ShowUpgradeArea() {
    if (CharacterController* c = Controller())
        c->ShowUpgradeArea();
}

// A missing controller counts as locked.
bool CharacterAreaAdapter::NextLevelUnlocked() const {
    CharacterController* c = Controller();
    return c && c->NextLevelUnlocked();
}

}  // namespace Game::Scripts::Character
