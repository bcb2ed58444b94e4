#pragma once
// A scene object: a named node with a tag, a layer, an active flag, a Transform and components.
// Objects are owned by their World; hold them by raw pointer within a frame or by Ref<> across
// frames.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class World;

namespace detail {

// What casts to one type answered, by the most-derived type of what was cast and where in it the
// Component that was cast lies: whether it is a T and where in it the T lies are then the same for
// every such object. Direct-mapped by the address of the type's description; a clash only costs
// the cast again.
struct CastMemo {
    static constexpr std::size_t kSlots = 16;
    static constexpr std::ptrdiff_t kNone = PTRDIFF_MIN;
    struct Entry {
        const std::type_info* type = nullptr;
        std::ptrdiff_t from = 0;  // the Component's place in the whole object
        std::ptrdiff_t to = 0;    // the T's place in the whole object, or kNone
    };
    Entry entries[kSlots];
    static std::size_t SlotOf(const std::type_info* type) {
        return (reinterpret_cast<std::uintptr_t>(type) >> 4) % kSlots;
    }
};

}  // namespace detail

// `component` as a T, or null when it is none. Searches for components mostly meet components of
// other types (a search up the parents passes every component of every parent, and a level wakes
// thousands of such searches), so the answer for each most-derived type is remembered per T: a
// repeated question costs a comparison, where a cast walks the class tree and a comparison of
// types by name calls strcmp. For a final T the first answer is the exact type's.
template <typename T>
T* ComponentAs(Component* component) {
    thread_local detail::CastMemo memo;
    const std::type_info* type = &typeid(*component);
    char* const whole = static_cast<char*>(dynamic_cast<void*>(component));
    const std::ptrdiff_t from = reinterpret_cast<char*>(component) - whole;
    detail::CastMemo::Entry& entry = memo.entries[detail::CastMemo::SlotOf(type)];
    if (entry.type == type && entry.from == from)
        return entry.to == detail::CastMemo::kNone ? nullptr : reinterpret_cast<T*>(whole + entry.to);
    T* cast;
    if constexpr (std::is_final_v<T> && requires(Component * c) { static_cast<T*>(c); })
        cast = *type == typeid(T) ? static_cast<T*>(component) : nullptr;
    else
        cast = dynamic_cast<T*>(component);
    entry = {type, from, cast ? reinterpret_cast<char*>(cast) - whole : detail::CastMemo::kNone};
    return cast;
}

class GameObject : public Object {
public:
    // The object's components, its Transform first; the list's memory comes from the object pool.
    using ComponentList =
        std::vector<std::unique_ptr<Component>, objectpool::Allocator<std::unique_ptr<Component>>>;

    ~GameObject() override;

    // Creates an object in the current world (under `parent`, keeping a local identity pose).
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
    // The first active object with this name in the current world, or null.
    static GameObject* Find(std::string_view name);
    // Deferred to the end of the frame; immediate destruction through World::DestroyImmediate.
    static void Destroy(Object* object);
    static void DestroyImmediate(Object* object);
    static void DontDestroyOnLoad(GameObject* object);

    World& GetWorld() const { return *_world; }
    Transform* GetTransform() const { return _transform; }

    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }
    int Layer() const { return _layer; }
    // Followers of the object's transform (physics objects) are told, since they copy the layer.
    void SetLayer(int layer);

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);
    // The handle of the scene the object's root belongs to.
    int SceneHandle() const;

    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        raw->_unusedHooks |= Component::HooksLeftToBase<T>();
        Attach(std::move(component));
        return raw;
    }

    template <typename T>
    T* GetComponent() const {
        for (auto& c : _components) {
            if (c->IsDestroyed() || c->_destroying)
                continue;
            if (auto* typed = ComponentAs<T>(c.get()))
                return typed;
        }
        return nullptr;
    }

    // The first component of type T for which `accept` holds, or null (GetComponents without the
    // list, for a search that wants one).
    template <typename T, typename Pred>
    T* GetComponentWhere(Pred&& accept) const {
        for (auto& c : _components) {
            if (c->IsDestroyed() || c->_destroying)
                continue;
            if (auto* typed = ComponentAs<T>(c.get()); typed && accept(*typed))
                return typed;
        }
        return nullptr;
    }

    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : _components)
            if (!c->IsDestroyed() && !c->_destroying)
                if (auto* typed = ComponentAs<T>(c.get()))
                    out.push_back(typed);
        return out;
    }

    template <typename T>
    bool TryGetComponent(T*& out) const {
        out = GetComponent<T>();
        return out != nullptr;
    }

    // Depth-first, this object first; inactive objects only when asked.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy())
            return nullptr;
        if (auto* own = GetComponent<T>())
            return own;
        for (Transform* child : _transform->Children()) {
            if (auto* found = child->GetGameObject()->GetComponentInChildren<T>(includeInactive))
                return found;
        }
        return nullptr;
    }

    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }

    // This object first, then each parent up to the root.
    template <typename T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const GameObject* go = this; go; go = go->ParentObject()) {
            if (!includeInactive && !go->ActiveInHierarchy())
                continue;
            if (auto* found = go->GetComponent<T>())
                return found;
        }
        return nullptr;
    }

    const ComponentList& Components() const { return _components; }

private:
    friend class World;
    friend class Transform;
    GameObject(World& world, std::string name);
    void Attach(std::unique_ptr<Component> component);
    GameObject* ParentObject() const;

    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !ActiveInHierarchy())
            return;
        for (auto& c : _components)
            if (!c->IsDestroyed() && !c->_destroying)
                if (auto* typed = ComponentAs<T>(c.get()))
                    out.push_back(typed);
        for (Transform* child : _transform->Children())
            child->GetGameObject()->CollectInChildren<T>(out, includeInactive);
    }

    World* _world;
    Transform* _transform = nullptr;
    ComponentList _components;
    // Changes whenever a component leaves the list, so a walk over it in place knows to begin again.
    std::uint32_t _componentShape = 0;
    std::string _tag = "Untagged";
    int _layer = 0;
    bool _activeSelf = true;
    int _scene = 0;
    std::size_t _registryIndex = 0;
    bool _destroying = false;
};

template <typename T>
T* Component::GetComponent() const {
    return _gameObject->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return _gameObject->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return _gameObject->GetComponentInParent<T>(includeInactive);
}
template <typename T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return _gameObject->GetComponentsInChildren<T>(includeInactive);
}

}  // namespace engine
