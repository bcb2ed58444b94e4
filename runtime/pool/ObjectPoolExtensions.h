/*
 * Gives callers a shorter, static way to reach the object pool. Each method forwards to
 * OrvObjectPoolManager and keeps no state here, so pools, records and pending returns live in the
 * manager. The plain forms work on game objects; the templates take or return components and are
 * limited to types derived from engine::Component. A typical path is CreatePool, which is optional
 * because Spawn makes a missing pool, then Spawn, and finally Recycle to make the object available
 * again.
 */
#pragma once
// Convenience forms of the object pool, written on the template or the object they act on.

#include <concepts>
#include <functional>
#include <utility>
#include <vector>

#include "runtime/pool/OrvObjectPoolManager.h"

namespace Plugins::OrvObjectPool {

class ObjectPoolExtensions {
public:
    using PoolTemplate = OrvObjectPoolManager::PoolTemplate;
    using ObjectList = OrvObjectPoolManager::ObjectList;

    // Deleted because the class is just a named set of static functions; there is nothing for an
    // instance to hold.
    ObjectPoolExtensions() = delete;

    // Size 0 registers an empty pool. A later Spawn then finds the pool present and builds its
    // object directly, without first filling the pool with one copy.
    static void CreatePool(PoolTemplate prefab) { OrvObjectPoolManager::CreatePool(prefab, 0); }
    static void CreatePool(PoolTemplate prefab, int initialPoolSize) {
        OrvObjectPoolManager::CreatePool(prefab, initialPoolSize);
    }

    static engine::GameObject* Spawn(PoolTemplate prefab) { return OrvObjectPoolManager::Spawn(prefab); }
    static engine::GameObject* Spawn(PoolTemplate prefab, engine::Transform* parent) {
        return OrvObjectPoolManager::Spawn(prefab, parent);
    }
    static engine::GameObject* Spawn(PoolTemplate prefab, const glm::vec3& position) {
        return OrvObjectPoolManager::Spawn(prefab, position);
    }
    static engine::GameObject* Spawn(PoolTemplate prefab, engine::Transform* parent,
                                     const glm::vec3& position) {
        return OrvObjectPoolManager::Spawn(prefab, parent, position);
    }
    static engine::GameObject* Spawn(PoolTemplate prefab, const glm::vec3& position,
                                     const glm::quat& rotation) {
        return OrvObjectPoolManager::Spawn(prefab, position, rotation);
    }
    static engine::GameObject* Spawn(PoolTemplate prefab, engine::Transform* parent,
                                     const glm::vec3& position, const glm::quat& rotation) {
        return OrvObjectPoolManager::Spawn(prefab, parent, position, rotation);
    }

    // Meant for objects obtained from Spawn: the manager destroys an object it has no spawned
    // record for instead of pooling it.
    static void Recycle(engine::GameObject* obj) { OrvObjectPoolManager::Recycle(obj); }
    static void RecycleAll(PoolTemplate prefab) { OrvObjectPoolManager::RecycleAll(prefab); }
    static bool IsSpawned(const engine::GameObject* obj) { return OrvObjectPoolManager::IsSpawned(obj); }
    static int CountPooled(PoolTemplate prefab) { return OrvObjectPoolManager::CountPooled(prefab); }
    static int CountSpawned(PoolTemplate prefab) { return OrvObjectPoolManager::CountSpawned(prefab); }

    // With appendList true the found objects go after what the list already holds; with false the
    // list is emptied first. The returned reference is the caller's own list.
    static ObjectList& GetPooled(PoolTemplate prefab, ObjectList& list, bool appendList) {
        return OrvObjectPoolManager::GetPooled(prefab, list, appendList);
    }
    static ObjectList& GetPooled(PoolTemplate prefab, ObjectList& list) {
        return OrvObjectPoolManager::GetPooled(prefab, list, false);
    }
    static ObjectList GetPooled(PoolTemplate prefab) { return OrvObjectPoolManager::GetPooled(prefab); }
    // The same append rule holds here, and the added objects come in the order they were handed
    // out.
    static ObjectList& GetSpawned(PoolTemplate prefab, ObjectList& list, bool appendList) {
        return OrvObjectPoolManager::GetSpawned(prefab, list, appendList);
    }
    static ObjectList& GetSpawned(PoolTemplate prefab, ObjectList& list) {
        return OrvObjectPoolManager::GetSpawned(prefab, list, false);
    }
    static ObjectList GetSpawned(PoolTemplate prefab) { return OrvObjectPoolManager::GetSpawned(prefab); }

    static void DestroyPooled(PoolTemplate prefab) { OrvObjectPoolManager::DestroyPooled(prefab); }
    // Affects objects still in use as well as idle ones, so callers must not keep using pointers
    // to spawned copies of this template afterwards.
    static void DestroyAll(PoolTemplate prefab) { OrvObjectPoolManager::DestroyAll(prefab); }

    // Component forms.
    template <typename T, typename... Args>
    requires std::derived_from<T, engine::Component>
    static T* Spawn(PoolTemplate prefab, Args&&... args) {
        // The arguments pass through unchanged, so the parent, position and rotation combinations
        // accepted here are those the manager's component form accepts.
        return OrvObjectPoolManager::Spawn<T>(prefab, std::forward<Args>(args)...);
    }
    // A GameObject pointer matches the plain Recycle above exactly and goes there; this form
    // serves pointers to component types.
    template <typename T>
    requires std::derived_from<T, engine::Component>
    static void Recycle(T* obj) { OrvObjectPoolManager::Recycle<T>(obj); }
    // Returns the component's object after `delay` seconds of real time, then calls onComplete.
    template <typename T>
    requires std::derived_from<T, engine::Component>
    static void Recycle(T* obj, float delay, std::function<void()> onComplete = {}) {
        // The cast to the base type selects the manager's one delayed overload, so the work does
        // not depend on T. The callback is moved on, not copied.
        OrvObjectPoolManager::Recycle(static_cast<engine::Component*>(obj), delay, std::move(onComplete));
    }
    template <typename T>
    requires std::derived_from<T, engine::Component>
    static std::vector<T*>& GetPooled(PoolTemplate prefab, std::vector<T*>& list, bool appendList = false) {
        return OrvObjectPoolManager::GetPooled<T>(prefab, list, appendList);
    }
    template <typename T>
    requires std::derived_from<T, engine::Component>
    static std::vector<T*> GetPooled(PoolTemplate prefab) {
        // The manager fills this local list and gives back a reference to it; returning by value
        // copies the pointers out before the local is gone.
        std::vector<T*> list;
        return OrvObjectPoolManager::GetPooled<T>(prefab, list, false);
    }
    template <typename T>
    requires std::derived_from<T, engine::Component>
    static std::vector<T*>& GetSpawned(PoolTemplate prefab, std::vector<T*>& list, bool appendList = false) {
        return OrvObjectPoolManager::GetSpawned<T>(prefab, list, appendList);
    }
    template <typename T>
    requires std::derived_from<T, engine::Component>
    static std::vector<T*> GetSpawned(PoolTemplate prefab) {
        // Returned by value for the same reason as in GetPooled; the caller receives a snapshot
        // that later spawns and returns do not change.
        std::vector<T*> list;
        return OrvObjectPoolManager::GetSpawned<T>(prefab, list, false);
    }
};

}  // namespace Plugins::OrvObjectPool
