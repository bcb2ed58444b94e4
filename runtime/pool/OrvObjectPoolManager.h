#pragma once
// A pool of scene objects kept per template, for short-lived objects that appear again and again
// (flying coins, particle bursts): they are taken from and returned to the pool instead of being
// built and destroyed each time. A template is a prefab; a copy is a fresh tree built from it.
//
// Idle objects wait inside one inactive container, so they are inactive without being switched off
// themselves, and leaving the container makes them live again.
//
// Pose of a handed-out object: every object that Spawn hands out, new or reused, stands at the
// requested world position and rotation (zero and identity when not given) with the local scale its
// template had when its pool was made, before it is placed under the requested parent keeping that
// world pose. A reused object therefore never carries over where it was, or how it was scaled, when
// it was returned.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/content/Prefab.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace Plugins::OrvObjectPool {

// When the startup pools are filled.
enum class StartupPoolModes : std::int32_t {
    OnCreation = 0,    // when the manager is created
    OnFirstFrame = 1,  // when the manager starts, on its first frame
    CallManually = 2,  // only when CreateStartupPools is called
};

// A template's local pose, recorded when its pool is created.
struct PooledObjectTransform {
    glm::vec3 DefaultPosition{0.0f};
    glm::vec3 DefaultScale{1.0f};
    glm::quat DefaultRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

class OrvObjectPoolManager : public engine::Component {
public:
    using PoolTemplate = const engine::Prefab*;
    using ObjectList = std::vector<engine::GameObject*>;

    // A pool to fill in advance, set in the scene.
    struct StartupPool {
        std::int32_t Size = 0;
        PoolTemplate Template = nullptr;
    };

    // Scene data.
    StartupPoolModes StartupPoolMode = StartupPoolModes::OnCreation;
    std::vector<StartupPool> StartupPools;

    // Scratch list of the bulk returns; empty between calls.
    static inline ObjectList TempList;

    // The manager: the one in the scene, or a new "OrvObjectPoolManager" object; it makes the hidden
    // "PooledObjects" container anew whenever that is gone.
    static OrvObjectPoolManager* Instance();

    // Fills the startup pools, once.
    static void CreateStartupPools();
    // Makes a pool for the template holding `initialPoolSize` idle copies; an existing pool is kept
    // as it is (not enlarged), and a missing template does nothing.
    static void CreatePool(PoolTemplate prefab, int initialPoolSize);

    // Hands out an idle object (oldest returned first), or a new copy when none is idle.
    static engine::GameObject* Spawn(PoolTemplate prefab);
    static engine::GameObject* Spawn(PoolTemplate prefab, engine::Transform* parent);
    static engine::GameObject* Spawn(PoolTemplate prefab, const glm::vec3& position);
    static engine::GameObject* Spawn(PoolTemplate prefab, engine::Transform* parent,
                                     const glm::vec3& position);
    static engine::GameObject* Spawn(PoolTemplate prefab, const glm::vec3& position,
                                     const glm::quat& rotation);
    static engine::GameObject* Spawn(PoolTemplate prefab, engine::Transform* parent,
                                     const glm::vec3& position, const glm::quat& rotation);

    // Returns a handed-out object to its pool; an object that did not come from the pool is destroyed.
    static void Recycle(engine::GameObject* obj);
    static void RecycleAll(PoolTemplate prefab);
    static void RecycleAll();

    static bool IsSpawned(const engine::GameObject* obj);
    static int CountPooled(PoolTemplate prefab);
    static int CountSpawned(PoolTemplate prefab);
    static int CountAllPooled();

    // The idle, or handed-out, objects of the template added to `list` (emptied first unless
    // appendList); returns the list. Objects destroyed meanwhile are left out.
    static ObjectList& GetPooled(PoolTemplate prefab, ObjectList& list, bool appendList);
    static ObjectList GetPooled(PoolTemplate prefab);
    static ObjectList& GetSpawned(PoolTemplate prefab, ObjectList& list, bool appendList);
    static ObjectList GetSpawned(PoolTemplate prefab);

    // Destroys the template's idle objects; its pool stays, empty.
    static void DestroyPooled(PoolTemplate prefab);
    // Returns the template's handed-out objects, then destroys all its idle objects.
    static void DestroyAll(PoolTemplate prefab);

    // Returns `obj` after `delay` seconds of real time, then calls onComplete. A second delayed return
    // of the same object while one is pending is refused by the scheduler.
    static void Recycle(engine::Component* obj, float delay, std::function<void()> onComplete = {});

    // Component forms: the component's scene object is pooled; results are fetched back as T.
    template <typename T, typename... Args>
    requires std::derived_from<T, engine::Component>
    static T* Spawn(PoolTemplate prefab, Args&&... args) {
        engine::GameObject* spawned = Spawn(prefab, std::forward<Args>(args)...);
        return spawned ? spawned->GetComponent<T>() : nullptr;
    }
    template <typename T>
    requires std::derived_from<T, engine::Component>
    static void Recycle(T* obj) { Recycle(obj ? obj->GetGameObject() : nullptr); }
    template <typename T>
    requires std::derived_from<T, engine::Component>
    static std::vector<T*>& GetPooled(PoolTemplate prefab, std::vector<T*>& list, bool appendList) {
        return AsComponents(GetPooled(prefab), list, appendList);
    }
    template <typename T>
    requires std::derived_from<T, engine::Component>
    static std::vector<T*>& GetSpawned(PoolTemplate prefab, std::vector<T*>& list, bool appendList) {
        return AsComponents(GetSpawned(prefab), list, appendList);
    }

    // Keys of the pending delayed returns.
    std::vector<std::string> CoroutineKeys;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    struct Spawned {
        engine::Ref<engine::GameObject> object;
        PoolTemplate prefab = nullptr;
        std::uint64_t order = 0;  // hand-out order, so bulk returns keep it
    };

    template <typename T>
    static std::vector<T*>& AsComponents(const ObjectList& objects, std::vector<T*>& list, bool appendList) {
        if (!appendList)
            list.clear();
        for (engine::GameObject* object : objects)
            if (T* component = object->GetComponent<T>())
                list.push_back(component);
        return list;
    }

    // Idle objects of one template, oldest return first: a queue over one buffer that keeps its
    // room, so handing objects out and back allocates nothing once the pool has grown.
    class IdleQueue {
    public:
        using Items = std::vector<engine::Ref<engine::GameObject>>;
        bool empty() const { return _head == _items.size(); }
        std::size_t size() const { return _items.size() - _head; }
        Items::const_iterator begin() const { return _items.begin() + static_cast<std::ptrdiff_t>(_head); }
        Items::const_iterator end() const { return _items.end(); }
        const engine::Ref<engine::GameObject>& front() const { return _items[_head]; }
        void push_back(engine::GameObject* object);
        void pop_front();
        void clear() {
            _items.clear();
            _head = 0;
        }

    private:
        Items _items;
        std::size_t _head = 0;
    };

    // The first copy made of a template records the template's local pose (a prefab has no pose of
    // its own until it is built).
    void Record(PoolTemplate prefab, const engine::GameObject& copy);
    // Moves an object into the container keeping its local pose values, which makes it inactive.
    void Park(engine::GameObject& object);
    // Returns the handed-out objects of one template, or of all, in the order they were handed out.
    static void RecycleWhere(bool everyTemplate, PoolTemplate prefab);

    // Idle objects per template, oldest return first.
    std::unordered_map<PoolTemplate, IdleQueue> _pooledObjects;
    std::unordered_map<PoolTemplate, PooledObjectTransform> _poolTransformDefaults;
    // Handed-out objects by instance id (an address can be reused once an object is gone; an id not).
    std::unordered_map<std::uint64_t, Spawned> _spawnedObjects;
    // Records of returned objects, kept for the next ones handed out.
    std::vector<std::unordered_map<std::uint64_t, Spawned>::node_type> _spareRecords;
    std::uint64_t _nextOrder = 0;
    bool _startupPoolsCreated = false;
    engine::Ref<engine::GameObject> _pooledObjectsContainer;

    static inline engine::Ref<OrvObjectPoolManager> _instance;
    // Every manager that has woken, so the one in charge is found without searching the scene
    // (a level of thousands of objects would make the first spawn of a level a long frame).
    static inline std::vector<engine::Ref<OrvObjectPoolManager>> _woken;
};

}  // namespace Plugins::OrvObjectPool
