/*
 * Keeps an object's layer, active flag and components, and passes creation, lookup and destruction
 * to the current world. Hierarchy state is found by walking up through ParentObject. A changed
 * active flag or new component is stored first, then the world is told.
 */
#include "engine/core/GameObject.h"

#include "engine/core/World.h"

namespace engine {

GameObject::GameObject(World& world, std::string name) : _world(&world) {
    SetName(std::move(name));
    // Room for the Transform and the few components most objects have, in one allocation.
    _components.reserve(4);
}

GameObject::~GameObject() {
    // Newest first, so the Transform (always the first) outlives every component that follows it.
    while (!_components.empty())
        _components.pop_back();
}

void GameObject::SetLayer(int layer) {
    // Keeps the low five bits, so 33 becomes 1; 32 on layer 0 changes nothing and followers are
    // not told.
    const int masked = layer & 31;
    if (masked == _layer)
        return;
    _layer = masked;
    if (_transform)
        _transform->NotifyFollowers();
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    return World::Current().CreateGameObject(std::move(name), parent);
}

GameObject* GameObject::Find(std::string_view name) {
    return World::Current().Find(name);
}

void GameObject::Destroy(Object* object) {
    // Without a current world the request is dropped.
    if (auto* world = World::CurrentOrNull())
        world->Destroy(object);
}

void GameObject::DestroyImmediate(Object* object) {
    if (auto* world = World::CurrentOrNull())
        world->DestroyImmediate(object);
}

void GameObject::DontDestroyOnLoad(GameObject* object) {
    if (object)
        object->GetWorld().DontDestroyOnLoad(object);
}

GameObject* GameObject::ParentObject() const {
    Transform* parent = _transform ? _transform->Parent() : nullptr;
    return parent ? parent->GetGameObject() : nullptr;
}

bool GameObject::ActiveInHierarchy() const {
    // One inactive ancestor is enough, whatever this object's own flag says.
    for (const GameObject* go = this; go; go = go->ParentObject())
        if (!go->_activeSelf)
            return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active || IsDestroyed())
        return;
    _activeSelf = active;
    ++_world->_hierarchyEpoch;
    _world->RefreshSubtree(*this);
}

int GameObject::SceneHandle() const {
    const GameObject* go = this;
    while (GameObject* parent = go->ParentObject())
        go = parent;
    // The root's value counts for the whole tree; a child's own _scene is not consulted.
    return go->_scene;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    component->_gameObject = this;
    // Taken before the move empties the pointer. The owner is set earlier still, because GetWorld
    // reads it.
    Component& ref = *component;
    _components.push_back(std::move(component));
    _world->Register(ref);
    _world->Refresh(ref);
}

}  // namespace engine
