/*
 * Creates game objects from builder functions registered under a path. Resources keeps the prefabs
 * in one shared map; Load finds one and Instantiate creates a root object, lets the builder fill
 * it and only then activates it.
 */
#include "engine/content/Prefab.h"

#include "engine/core/World.h"
#include "engine/log/Log.h"

namespace engine {

Prefab::Prefab(std::string path, Builder builder, bool activeOnInstantiate)
    : _path(std::move(path)), _builder(std::move(builder)), _activeOnInstantiate(activeOnInstantiate) {
    // "food/Apple" gives "Apple"; a path without a slash is the name itself. Reads _path because
    // the parameter has been moved from.
    const auto slash = _path.find_last_of('/');
    _name = slash == std::string::npos ? _path : _path.substr(slash + 1);
}

GameObject* Prefab::Instantiate(Transform* parent) const {
    World& world = World::Current();
    GameObject* root = world.CreateGameObject(_name, parent, false);
    if (_builder)
        _builder(*root);
    // The builder may destroy the root, which must then not be activated; the pointer is returned
    // even so.
    if (_activeOnInstantiate && !root->IsDestroyed())
        root->SetActive(true);
    return root;
}

GameObject* Prefab::Instantiate(const glm::vec3& position, const glm::quat& rotation,
                                Transform* parent) const {
    World& world = World::Current();
    GameObject* root = world.CreateGameObject(_name, parent, false);
    // Placed before the builder runs, so the builder can rely on the final position and rotation.
    root->GetTransform()->SetPosition(position);
    root->GetTransform()->SetRotation(rotation);
    if (_builder)
        _builder(*root);
    if (_activeOnInstantiate && !root->IsDestroyed())
        root->SetActive(true);
    return root;
}

std::map<std::string, std::shared_ptr<Prefab>, std::less<>>& Resources::Registry() {
    // Built on first use, so registering from another file's static initialiser works in any
    // order.
    static std::map<std::string, std::shared_ptr<Prefab>, std::less<>> registry;
    return registry;
}

const Prefab& Resources::Register(std::string path, Prefab::Builder builder, bool activeOnInstantiate) {
    auto prefab = std::make_shared<Prefab>(path, std::move(builder), activeOnInstantiate);
    // Registering a path again replaces its prefab, so references and pointers from earlier
    // Register or Load calls must not be kept.
    auto& slot = Registry()[std::move(path)];
    slot = std::move(prefab);
    return *slot;
}

const Prefab* Resources::Load(std::string_view path) {
    auto& registry = Registry();
    // The transparent std::less<> lets find take the string_view without building a string.
    auto it = registry.find(path);
    if (it == registry.end()) {
        Log::Error("Resource not found: " + std::string(path));
        return nullptr;
    }
    return it->second.get();
}

bool Resources::Has(std::string_view path) {
    return Registry().find(path) != Registry().end();
}

void Resources::Unregister(std::string_view path) {
    auto& registry = Registry();
    auto it = registry.find(path);
    if (it != registry.end())
        registry.erase(it);
}

std::vector<std::string> Resources::Paths() {
    std::vector<std::string> paths;
    for (auto& [path, prefab] : Registry())
        paths.push_back(path);
    return paths;
}

void Resources::Clear() {
    Registry().clear();
}

GameObject* Instantiate(const Prefab& prefab, Transform* parent) {
    return prefab.Instantiate(parent);
}

GameObject* Instantiate(const Prefab& prefab, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent) {
    return prefab.Instantiate(position, rotation, parent);
}

}  // namespace engine
