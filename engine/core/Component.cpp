/*
 * Links a component to its object and world: the enabled flag is kept here, while routines run in
 * the world's runner under this component and its life token.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

Component::~Component() = default;

Transform* Component::GetTransform() const {
    return _gameObject ? _gameObject->GetTransform() : nullptr;
}

// Needs an owner: _gameObject is null until Attach, so constructors cannot call this.
World& Component::GetWorld() const {
    return _gameObject->GetWorld();
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled)
        return;
    _enabled = enabled;
    // Before Attach there is no world to tell; Attach's own Refresh follows later.
    if (_gameObject && !IsDestroyed())
        _gameObject->GetWorld().Refresh(*this);
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    if (!_gameObject || IsDestroyed())
        return {};
    _hasRoutines = true;
    return GetWorld().Routines().Start(std::move(routine), this, LifeToken());
}

void Component::StopCoroutine(const RoutineHandle& handle) {
    if (_gameObject)
        GetWorld().Routines().Stop(handle);
}

void Component::StopAllCoroutines() {
    if (_gameObject)
        GetWorld().Routines().StopAll(this);
}

}  // namespace engine
