// Index of this file (the world and its frame loop; search for "[SECTION] <name>"):
//   Making and finding worlds
//   Objects and components: creation and activation
//   The frame: starts, fixed steps, phases
//   Destruction
//   Scenes and application messages
//   Lookups and systems
//   Cleanup

#include "engine/core/World.h"

#include <algorithm>
#include <atomic>
#include <deque>

#include "engine/core/Exceptions.h"
#include "engine/log/Log.h"

namespace engine {
namespace {
World* currentWorld = nullptr;
}

// [SECTION] Making and finding worlds
World::World() {
    _previousCurrent = currentWorld;
    currentWorld = this;
}

World::~World() {
    _shuttingDown = true;
    World* saved = currentWorld;
    currentWorld = this;
    _routines.StopEverything();
    // Hooks may create objects while we tear down, so walk by index until nothing is left.
    for (int pass = 0; pass < 8; ++pass) {
        bool any = false;
        for (std::size_t i = 0; i < _objects.size(); ++i) {
            GameObject* go = _objects[i].get();
            if (go && !go->IsDestroyed() && !go->_transform->Parent()) {
                DestroyObjectNow(*go);
                any = true;
            }
        }
        if (!any)
            break;
    }
    _deadComponents.clear();
    _deadObjects.clear();
    _objects.clear();
    for (auto it = _serviceOrder.rbegin(); it != _serviceOrder.rend(); ++it) {
        if (auto* system = dynamic_cast<LoopSystem*>(*it))
            RemoveSystem(system);
    }
    // Services go in the reverse order of their creation; those still there are found by type
    // while the others go.
    _serviceSlots.clear();
    while (!_serviceOrder.empty()) {
        WorldService* last = _serviceOrder.back();
        _serviceOrder.pop_back();
        for (auto it = _services.begin(); it != _services.end(); ++it) {
            if (it->second.get() == last) {
                _services.erase(it);
                break;
            }
        }
    }
    currentWorld = saved == this ? _previousCurrent : saved;
}

World& World::Current() {
    if (!currentWorld)
        throw InvalidOperationError("No world is running");
    return *currentWorld;
}
World* World::CurrentOrNull() {
    return currentWorld;
}
void World::SetCurrent(World* world) {
    currentWorld = world;
}

// [SECTION] Objects and components: creation and activation
namespace {

// Takes the walk stack back to where a walk began when the walk ends, however it ends.
struct WalkStackMark {
    std::vector<Component*>& stack;
    std::size_t size;
    ~WalkStackMark() { stack.resize(size); }
};

}  // namespace

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
    return CreateGameObject(std::move(name), parent, true);
}

GameObject* World::CreateGameObject(std::string name, Transform* parent, bool active) {
    auto go = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject* raw = go.get();
    raw->_scene = _activeScene.handle;
    raw->_activeSelf = active;
    raw->_registryIndex = _objects.size();
    _objects.push_back(std::move(go));
    auto transform = std::make_unique<Transform>();
    Transform* t = transform.get();
    raw->_transform = t;
    // Under its parent from the start, with a local identity pose, so the Transform is brought to
    // its final state once rather than woken at the root and put to sleep under an inactive parent.
    if (parent) {
        t->_parent = parent;
        parent->_children.push_back(t);
        ++_hierarchyEpoch;
    }
    t->_gameObject = raw;
    raw->_components.push_back(std::move(transform));
    RegisterTransform(*t);
    Refresh(*t);
    return raw;
}

void World::Register(Component& component) {
    component._registryIndex = _components.size();
    _components.push_back(&component);
    // Only the lists of the hooks its type has: one with none (as a Transform) counts as started.
    const std::uint8_t unused = component._unusedHooks;
    constexpr std::uint8_t frameHooks =
        Component::kUnusedUpdate | Component::kUnusedFixedUpdate | Component::kUnusedLateUpdate;
    if ((unused & (frameHooks | Component::kNoStart)) == (frameHooks | Component::kNoStart)) {
        component._started = true;
        return;
    }
    _unstarted.push_back(&component);
    if (!(unused & Component::kUnusedUpdate))
        _updaters.push_back(&component);
    if (!(unused & Component::kUnusedFixedUpdate))
        _fixedUpdaters.push_back(&component);
    if (!(unused & Component::kUnusedLateUpdate))
        _lateUpdaters.push_back(&component);
}

void World::RegisterTransform(Transform& transform) {
    // A Transform has none of the frame hooks (Start, Update, FixedUpdate, LateUpdate): it is left
    // out of their lists, which would only drop it after calling it once.
    transform._registryIndex = _components.size();
    _components.push_back(&transform);
    transform._started = true;
}

void World::PruneHookLists() {
    const auto gone = [](const Component* c) { return c->_destroying || c->IsDestroyed(); };
    for (auto* list : {&_unstarted, &_updaters, &_fixedUpdaters, &_lateUpdaters})
        std::erase_if(*list, gone);
}

void World::Refresh(Component& component) {
    if (component.IsDestroyed() || component._destroying)
        return;
    Refresh(component, component._gameObject->ActiveInHierarchy());
}

void World::Refresh(Component& component, bool active) {
    if (component.IsDestroyed() || component._destroying)
        return;
    if (active && !component._awoken) {
        const std::uint32_t epoch = _hierarchyEpoch;
        component._awoken = true;
        component.Awake();
        if (component.IsDestroyed() || component._destroying)
            return;
        // Awake may have switched the object or a parent off.
        if (_hierarchyEpoch != epoch)
            active = component._gameObject->ActiveInHierarchy();
    }
    const bool live = active && component._enabled;
    if (live && !component._live) {
        component._live = true;
        component.OnEnable();
    } else if (!live && component._live) {
        component._live = false;
        StopRoutinesOf(component);
        component.OnDisable();
    }
}

void World::RefreshSubtree(GameObject& object) {
    if (object.IsDestroyed())
        return;
    RefreshSubtree(object, object.ActiveInHierarchy());
}

void World::RefreshSubtree(GameObject& object, bool active) {
    if (object.IsDestroyed())
        return;
    // The object's activity is handed down the walk rather than worked out from the root for every
    // component; a hook that switches an object or moves one makes it be worked out again.
    std::uint32_t epoch = _hierarchyEpoch;
    const auto activeNow = [&] {
        if (_hierarchyEpoch != epoch) {
            active = object.ActiveInHierarchy();
            epoch = _hierarchyEpoch;
        }
        return active;
    };
    // The lists are walked in place, though hooks may change them under the walk. An addition goes
    // to the end of its list and is walked too, which changes nothing: a component or child made
    // under this object was brought in line as it was added. A removal or a reorder bumps the
    // list's shape and the walk begins that list again, which is as harmless, since a refresh of
    // anything already in line calls no hook. The components come first, then the children.
    for (std::size_t i = 0; i < object._components.size();) {
        const std::uint32_t shape = object._componentShape;
        Refresh(*object._components[i], activeNow());
        if (object.IsDestroyed())
            return;
        i = object._componentShape == shape ? i + 1 : 0;
    }
    Transform& transform = *object._transform;
    for (std::size_t i = 0; i < transform._children.size();) {
        const std::uint32_t shape = transform._childShape;
        GameObject& child = *transform._children[i]->GetGameObject();
        RefreshSubtree(child, activeNow() && child._activeSelf);
        if (object.IsDestroyed())
            return;
        i = transform._childShape == shape ? i + 1 : 0;
    }
}

template <typename Fn>
void World::ForEachLive(std::vector<Component*>& list, std::uint8_t unused, Fn&& fn) {
    const std::size_t count = list.size();
    bool prune = false;
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = list[i];
        if (c->_destroying || !c->_live || !c->_started)
            continue;
        fn(*c);
        prune = prune || (c->_unusedHooks & unused) != 0;
    }
    // Only the outermost frame shortens the lists: a frame run from inside a hook must not move
    // the entries under the loop that called it.
    if (prune && _frameDepth == 1)
        std::erase_if(list, [unused](const Component* c) { return (c->_unusedHooks & unused) != 0; });
}

template <typename Fn>
void World::ForEachSystem(Fn&& fn) {
    // The systems present when the phase began, copied into a buffer reused frame after frame (one
    // per nesting level), so running the phases allocates nothing.
    static thread_local std::deque<std::vector<LoopSystem*>> snapshots;
    static thread_local std::size_t depth = 0;
    if (depth == snapshots.size())
        snapshots.emplace_back();
    std::vector<LoopSystem*>& systems = snapshots[depth];
    systems.assign(_systems.begin(), _systems.end());
    ++depth;
    struct Leave {
        ~Leave() { --depth; }
    } leave;
    for (LoopSystem* system : systems)
        if (std::find(_systems.begin(), _systems.end(), system) != _systems.end())
            fn(*system);
}

// [SECTION] The frame: starts, fixed steps, phases
void World::CallStarts() {
    const std::size_t count = _unstarted.size();
    bool started = false;
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = _unstarted[i];
        if (c->_destroying || !c->_live || c->_started)
            continue;
        c->_started = true;
        started = true;
        c->Start();
    }
    if (started && _frameDepth == 1)
        std::erase_if(_unstarted, [](const Component* c) { return c->_started; });
}

void World::RunFixedSteps() {
    _accumulator += _clock.deltaTime;
    const float step = _clock.fixedDeltaTime;
    // Tolerance absorbs float noise so 50 frames of 0.02 s give 50 steps.
    while (step > 0 && _accumulator + 1e-7 >= step) {
        _accumulator -= step;
        if (_accumulator < 0)
            _accumulator = 0;
        _clock.inFixedStep = true;
        _clock.fixedTime += step;
        ForEachLive(_fixedUpdaters, Component::kUnusedFixedUpdate, [](Component& c) { c.FixedUpdate(); });
        ForEachSystem([this](LoopSystem& s) { s.OnFixedStep(*this); });
        _routines.SetClock(_clock.fixedTime, _clock.realtime);
        _routines.StepFixed();
        _clock.inFixedStep = false;
    }
}

void World::Step(double realDeltaSeconds) {
    World* saved = currentWorld;
    currentWorld = this;
    ++_frameDepth;
    if (realDeltaSeconds < 0)
        realDeltaSeconds = 0;
    _clock.realtime += realDeltaSeconds;
    _clock.unscaledDeltaTime =
        _gameTimeHeld ? 0.0f
                      : static_cast<float>(std::min<double>(realDeltaSeconds, _clock.maximumDeltaTime));
    _clock.deltaTime = _clock.unscaledDeltaTime * _clock.timeScale;
    _clock.unscaledTime += _clock.unscaledDeltaTime;
    _clock.time += _clock.deltaTime;
    ++_clock.frameCount;

    ForEachSystem([this](LoopSystem& s) { s.OnFrameStart(*this); });
    CallStarts();
    RunFixedSteps();
    ForEachLive(_updaters, Component::kUnusedUpdate, [](Component& c) { c.Update(); });
    _routines.SetClock(_clock.time, _clock.realtime);
    _routines.StepFrame();
    ForEachSystem([this](LoopSystem& s) { s.OnTweens(*this); });
    ForEachLive(_lateUpdaters, Component::kUnusedLateUpdate, [](Component& c) { c.LateUpdate(); });
    ForEachSystem([this](LoopSystem& s) { s.OnAnimation(*this); });
    ForEachSystem([this](LoopSystem& s) { s.OnRender(*this); });
    _routines.SetClock(_clock.time, _clock.realtime);
    _routines.StepEndOfFrame();
    ForEachSystem([this](LoopSystem& s) { s.OnFrameEnd(*this); });
    FlushDestroyed();
    --_frameDepth;
    if (_frameDepth == 0)
        Compact();
    currentWorld = saved;
}

// [SECTION] Destruction
void World::Destroy(Object* object) {
    if (!object || object->IsDestroyed())
        return;
    _pendingDestroy.emplace_back(object);
}

void World::DestroyImmediate(Object* object) {
    if (!object || object->IsDestroyed())
        return;
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        DestroyObjectNow(*go);
    } else if (auto* component = dynamic_cast<Component*>(object)) {
        if (dynamic_cast<Transform*>(component)) {
            Log::Error("A Transform cannot be destroyed on its own; destroy its GameObject instead");
            return;
        }
        DestroyComponentNow(*component);
    }
    // Memory is released at the end of the next frame, never while a caller may still be inside it.
}

void World::DestroyComponentNow(Component& component) {
    if (component.IsDestroyed() || component._destroying)
        return;
    component._destroying = true;
    if (component._live) {
        component._live = false;
        component.OnDisable();
    }
    StopRoutinesOf(component);
    if (component._awoken)
        component.OnDestroy();
    component.MarkDestroyed();
    if (component._registryIndex < _components.size() && _components[component._registryIndex] == &component)
        _components[component._registryIndex] = nullptr;
    _needsCompact = true;
    GameObject& go = *component._gameObject;
    auto it = std::find_if(go._components.begin(), go._components.end(),
                           [&](const auto& c) { return c.get() == &component; });
    if (it != go._components.end()) {
        _deadComponents.push_back(std::move(*it));
        go._components.erase(it);
        ++go._componentShape;
    }
}

void World::DestroyObjectNow(GameObject& object) {
    DestroyObjectNow(object, false);
}

void World::DestroyObjectNow(GameObject& object, bool parentGoing) {
    if (object.IsDestroyed() || object._destroying)
        return;
    object._destroying = true;
    const std::size_t base = _walkStack.size();
    const WalkStackMark unwind{_walkStack, base};
    // Children first, so that each object's hooks still see its parent alive. They stay in this
    // object's list until all of them have gone, and leave it together: a subtree going does not
    // take its children out of their lists one by one.
    Transform& transform = *object._transform;
    for (Transform* child : transform._children)
        _walkStack.push_back(child);
    const std::size_t children = _walkStack.size();
    for (std::size_t i = base; i < children; ++i) {
        auto* child = static_cast<Transform*>(_walkStack[i]);
        // One that a hook has moved elsewhere meanwhile still goes, but leaves its new parent itself.
        DestroyObjectNow(*child->GetGameObject(), child->_parent == &transform);
    }
    if (children != base) {
        std::erase_if(transform._children, [&](Transform* child) {
            if (!child->IsDestroyed())
                return false;
            child->_parent = nullptr;
            child->Invalidate();
            ++_hierarchyEpoch;
            return true;
        });
        ++transform._childShape;
    }
    for (auto& c : object._components)
        _walkStack.push_back(c.get());
    const std::size_t end = _walkStack.size();
    for (std::size_t i = children; i < end; ++i) {
        Component* c = _walkStack[i];
        if (c->_live) {
            c->_live = false;
            c->OnDisable();
        }
    }
    for (std::size_t i = children; i < end; ++i) {
        Component* c = _walkStack[i];
        StopRoutinesOf(*c);
        if (c->_awoken)
            c->OnDestroy();
    }
    for (std::size_t i = children; i < end; ++i) {
        Component* c = _walkStack[i];
        c->_destroying = true;
        c->MarkDestroyed();
        if (c->_registryIndex < _components.size() && _components[c->_registryIndex] == c)
            _components[c->_registryIndex] = nullptr;
    }
    // A child going with its parent is taken out of the parent's list by the parent.
    if (!parentGoing)
        transform.DetachFromParent();
    for (Transform* child : transform._children) {
        child->_parent = nullptr;
        child->Invalidate();
        ++_hierarchyEpoch;
    }
    transform._children.clear();
    ++transform._childShape;
    object.MarkDestroyed();
    if (object._registryIndex < _objects.size() && _objects[object._registryIndex].get() == &object)
        _deadObjects.push_back(std::move(_objects[object._registryIndex]));
    _needsCompact = true;
}

void World::StopRoutinesOf(Component& component) {
    if (component._hasRoutines)
        _routines.StopAll(&component);
}

// [SECTION] Scenes and application messages
void World::DontDestroyOnLoad(GameObject* object) {
    if (!object || object->IsDestroyed())
        return;
    GameObject* root = object;
    if (object->_transform->Parent()) {
        Log::Warning("DontDestroyOnLoad only works for root objects; the object's root is kept instead");
        root = object->_transform->Root()->GetGameObject();
    }
    root->_scene = PersistentSceneHandle;
}

void World::LoadScene(std::string name) {
    std::vector<GameObject*> doomed;
    for (auto& go : _objects)
        if (go && !go->IsDestroyed() && !go->_transform->Parent() && go->_scene != PersistentSceneHandle)
            doomed.push_back(go.get());
    for (GameObject* go : doomed)
        DestroyObjectNow(*go);
    _activeScene = Scene{_nextSceneHandle++, std::move(name)};
}

template <typename Fn>
void World::ForEachEnabled(Fn&& fn) {
    World* saved = currentWorld;
    currentWorld = this;
    const std::size_t count = _components.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = _components[i];
        if (c && c->_live)
            fn(*c);
    }
    currentWorld = saved;
}

void World::SendApplicationPause(bool paused) {
    ForEachEnabled([paused](Component& c) { c.OnApplicationPause(paused); });
}

void World::SendApplicationFocus(bool focused) {
    ForEachEnabled([focused](Component& c) { c.OnApplicationFocus(focused); });
}

void World::SendApplicationQuit() {
    ForEachEnabled([](Component& c) { c.OnApplicationQuit(); });
}

// [SECTION] Lookups and systems
GameObject* World::Find(std::string_view name) const {
    for (auto& go : _objects)
        if (go && !go->IsDestroyed() && !go->_destroying && go->Name() == name && go->ActiveInHierarchy())
            return go.get();
    return nullptr;
}

std::vector<GameObject*> World::RootObjects() const {
    std::vector<GameObject*> roots;
    for (auto& go : _objects)
        if (go && !go->IsDestroyed() && !go->_transform->Parent())
            roots.push_back(go.get());
    return roots;
}

std::size_t World::ObjectCount() const {
    return static_cast<std::size_t>(std::count_if(_objects.begin(), _objects.end(),
                                                  [](const auto& go) { return go && !go->IsDestroyed(); }));
}

void World::AddSystem(LoopSystem* system) {
    if (!system || std::find(_systems.begin(), _systems.end(), system) != _systems.end())
        return;
    auto it = std::upper_bound(_systems.begin(), _systems.end(), system,
                               [](LoopSystem* a, LoopSystem* b) { return a->Order() < b->Order(); });
    _systems.insert(it, system);
}

void World::RemoveSystem(LoopSystem* system) {
    std::erase(_systems, system);
}

std::size_t World::NextServiceSlot() {
    static std::atomic<std::size_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void World::CacheService(std::size_t slot, WorldService* service) {
    // Not while the world is dropped: its services go one by one then.
    if (_shuttingDown)
        return;
    if (slot >= _serviceSlots.size())
        _serviceSlots.resize(slot + 1, nullptr);
    _serviceSlots[slot] = service;
}

// [SECTION] Cleanup
void World::FlushDestroyed() {
    // Destruction requested during this flush (from OnDestroy hooks) is handled in the same pass.
    for (std::size_t i = 0; i < _pendingDestroy.size(); ++i) {
        Object* object = _pendingDestroy[i].Get();
        if (object)
            DestroyImmediate(object);
    }
    _pendingDestroy.clear();
}

void World::Compact() {
    // The hook lists let go of destroyed components before their memory goes.
    if (_needsCompact)
        PruneHookLists();
    _deadComponents.clear();
    _deadObjects.clear();
    if (!_needsCompact)
        return;
    _needsCompact = false;
    // Only those after the first gap move, so only they are told their new place: a frame that
    // destroys an object made late touches none of the thousands made before it.
    const auto firstGap = std::find(_components.begin(), _components.end(), nullptr);
    const auto componentsFrom = static_cast<std::size_t>(firstGap - _components.begin());
    _components.erase(std::remove(firstGap, _components.end(), nullptr), _components.end());
    for (std::size_t i = componentsFrom; i < _components.size(); ++i)
        _components[i]->_registryIndex = i;
    const auto firstEmpty =
        std::find_if(_objects.begin(), _objects.end(), [](const auto& go) { return !go; });
    const auto objectsFrom = static_cast<std::size_t>(firstEmpty - _objects.begin());
    _objects.erase(std::remove_if(firstEmpty, _objects.end(), [](const auto& go) { return !go; }),
                   _objects.end());
    for (std::size_t i = objectsFrom; i < _objects.size(); ++i)
        _objects[i]->_registryIndex = i;
}

}  // namespace engine
