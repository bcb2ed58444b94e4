/*
 * Turns trigger contacts into calls on the concrete area. The world's seams resolve a collider to
 * a character, and one that resolves to none never reaches the subclass. On entry the guiding
 * arrow is hidden before OnPlayerEntered runs; exits are passed on only while Player is set.
 */
#include "game/economy/BaseAreaBehaviour.h"

namespace Game::Scripts::Economy {

void BaseAreaBehaviour::SetPlayer(AreaCharacter* player) {
    Player = player;
    _initialized = true;
}

void BaseAreaBehaviour::Awake() {
    RegisterEvents();
    _registered = true;
}

void BaseAreaBehaviour::OnDestroy() {
    // An area destroyed before it ever woke never registered anything.
    if (_registered)
        UnregisterEvents();
    // Cleared so that a second OnDestroy cannot unregister twice; a new Awake sets it again.
    _registered = false;
}

void BaseAreaBehaviour::OnTriggerEnter(engine::Collider& other) {
    if (Player == nullptr && PlayerEntered)
        return;
    PlayerEntered = true;
    const AreaSeams& seams = AreaSeams::Of(GetWorld());
    AreaCharacter* character = seams.FindCharacter ? seams.FindCharacter(other) : nullptr;
    if (character == nullptr)
        return;
    character->HideGuidingArrow();
    OnPlayerEntered(*character);
}

void BaseAreaBehaviour::OnTriggerExit(engine::Collider& other) {
    if (Player == nullptr)
        return;
    const AreaSeams& seams = AreaSeams::Of(GetWorld());
    AreaCharacter* character = seams.FindCharacter ? seams.FindCharacter(other) : nullptr;
    if (character == nullptr)
        return;
    PlayerEntered = false;
    OnPlayerExited(*character);
}

}  // namespace Game::Scripts::Economy
