#pragma once
// Prefabs: named builders that make a fresh object tree each time they are instantiated, which is
// what cloning a template means here. The tree is built under an inactive root and woken only when
// it is complete, so every Awake sees its references already wired.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/GameObject.h"

namespace engine {

class Prefab {
public:
    using Builder = std::function<void(GameObject& root)>;

    Prefab(std::string path, Builder builder, bool activeOnInstantiate = true);

    const std::string& Path() const { return _path; }
    // The last segment of the path ("Prefabs/Coin" -> "Coin"); the root object gets this name.
    const std::string& Name() const { return _name; }
    bool ActiveOnInstantiate() const { return _activeOnInstantiate; }

    GameObject* Instantiate(Transform* parent = nullptr) const;
    GameObject* Instantiate(const glm::vec3& position, const glm::quat& rotation,
                            Transform* parent = nullptr) const;

private:
    std::string _path;
    std::string _name;
    Builder _builder;
    bool _activeOnInstantiate;
};

// Class-level registry of prefabs by path, the way a game engine loads resources by path.
class Resources {
public:
    static const Prefab& Register(std::string path, Prefab::Builder builder, bool activeOnInstantiate = true);
    // The prefab registered under `path`, or null (logged as an error) when there is none.
    static const Prefab* Load(std::string_view path);
    static bool Has(std::string_view path);
    static void Unregister(std::string_view path);
    static std::vector<std::string> Paths();
    static void Clear();

private:
    static std::map<std::string, std::shared_ptr<Prefab>, std::less<>>& Registry();
};

GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
GameObject* Instantiate(const Prefab& prefab, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent = nullptr);

}  // namespace engine
