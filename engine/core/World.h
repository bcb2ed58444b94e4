#pragma once
// The running game: every scene object, the scenes, the frame clock, the routine runner, the
// world-wide services (tweens, physics, rendering...) and the player loop that drives them.
//
// One frame, in order: frame-start systems (platform events, network) -> pending Start calls ->
// fixed steps as the accumulator allows (FixedUpdate, fixed-step systems such as physics,
// WaitForFixedUpdate routines) -> Update -> routines -> tweens -> LateUpdate -> animation ->
// render -> end-of-frame routines -> deferred destruction.

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/routine/RoutineRunner.h"

namespace engine {

class World;

// A world-wide facility with hooks in the phases of the frame. Lower Order() runs first.
class LoopSystem {
public:
    virtual ~LoopSystem() = default;
    virtual int Order() const { return 0; }
    virtual void OnFrameStart(World&) {}
    virtual void OnFixedStep(World&) {}
    virtual void OnTweens(World&) {}
    virtual void OnAnimation(World&) {}
    virtual void OnRender(World&) {}
    virtual void OnFrameEnd(World&) {}
};

// Something a world owns and creates on first use, one per type.
class WorldService {
public:
    virtual ~WorldService() = default;
};

struct Scene {
    int handle = 0;
    std::string name;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world the class-level front doors (Time, GameObject::Create...) act on.
    static World& Current();
    static World* CurrentOrNull();
    static void SetCurrent(World* world);

    GameObject* CreateGameObject(std::string name = "GameObject", Transform* parent = nullptr);
    // The same, made with its own active flag as given: an object made inactive wakes nothing (not
    // even its Transform) until it is activated, which is how a template is built before it wakes.
    GameObject* CreateGameObject(std::string name, Transform* parent, bool active);

    // Runs one frame of `realDeltaSeconds` of real time.
    void Step(double realDeltaSeconds);

    Clock& GetClock() { return _clock; }
    const Clock& GetClock() const { return _clock; }
    RoutineRunner& Routines() { return _routines; }

    void Destroy(Object* object);
    void DestroyImmediate(Object* object);
    void DontDestroyOnLoad(GameObject* object);

    // Scenes: objects marked persistent survive LoadScene; everything else in the active scene goes.
    const Scene& ActiveScene() const { return _activeScene; }
    static constexpr int PersistentSceneHandle = -1;
    void LoadScene(std::string name);

    // Application lifecycle, delivered to every live component.
    void SendApplicationPause(bool paused);
    void SendApplicationFocus(bool focused);
    void SendApplicationQuit();
    void RequestQuit() { _quitRequested = true; }
    // While held (the application is in the background or has lost focus) the game's own time
    // stands still: frames still run, but no scaled or unscaled time passes in them, so fixed
    // steps and physics, tweens, animation, particles and game-time routines wait. Real time goes
    // on, and so do the routines that wait on it (saving, request retries, connectivity polls).
    void HoldGameTime(bool held) { _gameTimeHeld = held; }
    bool GameTimeHeld() const { return _gameTimeHeld; }
    bool QuitRequested() const { return _quitRequested; }

    GameObject* Find(std::string_view name) const;
    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (auto& go : _objects) {
            if (!go || go->IsDestroyed() || go->_destroying)
                continue;
            if (!includeInactive && !go->ActiveInHierarchy())
                continue;
            if (auto* found = go->GetComponent<T>())
                return found;
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& go : _objects) {
            if (!go || go->IsDestroyed() || go->_destroying)
                continue;
            if (!includeInactive && !go->ActiveInHierarchy())
                continue;
            for (T* found : go->GetComponents<T>())
                out.push_back(found);
        }
        return out;
    }
    // Root objects of the active and persistent scenes, in creation order.
    std::vector<GameObject*> RootObjects() const;
    std::size_t ObjectCount() const;

    // Systems owned elsewhere; they must be removed before they die.
    void AddSystem(LoopSystem* system);
    void RemoveSystem(LoopSystem* system);

    // The world's single instance of T, created on first use (and hooked into the loop if T is a
    // LoopSystem).
    template <typename T>
    T& Service() {
        // Components look their world's services up as they wake, thousands of times in a level's
        // load: a slot per service type answers without hashing the type's name.
        const std::size_t slot = ServiceSlot<T>();
        if (slot < _serviceSlots.size() && _serviceSlots[slot])
            return static_cast<T&>(*_serviceSlots[slot]);
        auto it = _services.find(std::type_index(typeid(T)));
        if (it != _services.end()) {
            CacheService(slot, it->second.get());
            return static_cast<T&>(*it->second);
        }
        auto owned = std::make_unique<T>();
        T& ref = *owned;
        _services.emplace(std::type_index(typeid(T)), std::move(owned));
        _serviceOrder.push_back(&ref);
        CacheService(slot, &ref);
        if constexpr (std::is_base_of_v<LoopSystem, T>)
            AddSystem(&ref);
        return ref;
    }
    template <typename T>
    T* FindService() const {
        const std::size_t slot = ServiceSlot<T>();
        if (slot < _serviceSlots.size() && _serviceSlots[slot])
            return static_cast<T*>(_serviceSlots[slot]);
        auto it = _services.find(std::type_index(typeid(T)));
        return it == _services.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // Brings a component's lifecycle state in line with its object's activity and enabled flag.
    void Refresh(Component& component);

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    void Register(Component& component);
    void RegisterTransform(Transform& transform);
    void RefreshSubtree(GameObject& object);
    // The same, where the object's activity in the hierarchy is known already.
    void RefreshSubtree(GameObject& object, bool active);
    void Refresh(Component& component, bool active);
    // Changes whenever an object's own active flag or parent changes, so that a walk which knows
    // an object's activity can trust it while this stands still.
    std::uint32_t _hierarchyEpoch = 0;
    void DestroyObjectNow(GameObject& object);
    // parentGoing: called for a child of an object being destroyed, which unlinks its children
    // itself once they have all gone.
    void DestroyObjectNow(GameObject& object, bool parentGoing);
    void DestroyComponentNow(Component& component);
    void RunFixedSteps();
    void CallStarts();
    // Calls `fn` on every live, started component of `list` present when the call began, then
    // drops from the list the components whose base hook marked them with `unused`.
    template <typename Fn>
    void ForEachLive(std::vector<Component*>& list, std::uint8_t unused, Fn&& fn);
    void PruneHookLists();
    template <typename Fn>
    void ForEachEnabled(Fn&& fn);
    template <typename Fn>
    void ForEachSystem(Fn&& fn);
    void FlushDestroyed();
    void Compact();

    Clock _clock;
    double _accumulator = 0;
    RoutineRunner _routines;
    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<Component*> _components;
    // In registration order: components not started yet, and those that may use each frame hook.
    std::vector<Component*> _unstarted, _updaters, _fixedUpdaters, _lateUpdaters;
    std::vector<Ref<Object>> _pendingDestroy;
    // The components and children a walk over a subtree (a refresh, a destruction) goes through,
    // copied here, as hooks may change the lists under it; a walk started from inside a hook works
    // above the one that called it. Walking allocates nothing once this has grown.
    std::vector<Component*> _walkStack;
    // Stops the routines a component started, if it ever started one.
    void StopRoutinesOf(Component& component);
    std::vector<std::unique_ptr<GameObject>> _deadObjects;
    std::vector<std::unique_ptr<Component>> _deadComponents;
    std::vector<LoopSystem*> _systems;
    std::unordered_map<std::type_index, std::unique_ptr<WorldService>> _services;
    std::vector<WorldService*> _serviceOrder;
    // The services by their type's slot, as found or made (empty while the world is dropped).
    std::vector<WorldService*> _serviceSlots;
    static std::size_t NextServiceSlot();
    template <typename T>
    static std::size_t ServiceSlot() {
        static const std::size_t slot = NextServiceSlot();
        return slot;
    }
    void CacheService(std::size_t slot, WorldService* service);
    Scene _activeScene{0, "Main"};
    int _nextSceneHandle = 1;
    int _frameDepth = 0;
    bool _quitRequested = false;
    bool _gameTimeHeld = false;
    bool _needsCompact = false;
    bool _shuttingDown = false;
    World* _previousCurrent = nullptr;
};

}  // namespace engine
