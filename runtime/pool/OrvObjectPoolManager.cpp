/*
 * Reuses game objects by parking returned ones under an inactive container and handing them out
 * again. Each template has a queue of idle objects, while objects in use are recorded by instance
 * id with their template and spawn order. Spawn moves an object from the queue to the records, and
 * Recycle moves it back; the bulk and delayed forms end in that same Recycle. The static entry
 * points obtain their shared state through Instance, which creates the manager and the container
 * on demand.
 */
#include "runtime/pool/OrvObjectPoolManager.h"

#include <algorithm>
#include <utility>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "runtime/coroutine/CoroutineController.h"

namespace Plugins::OrvObjectPool {

using engine::GameObject;

// Returns the cached manager while it lives. Otherwise it adopts a woken manager whose object is
// active, and creates one if there is none.
OrvObjectPoolManager* OrvObjectPoolManager::Instance() {
    if (!_instance) {
        OrvObjectPoolManager* found = nullptr;
        // Dead references are dropped first because the loop below dereferences the remaining ones
        // without a check.
        std::erase_if(_woken, [](const engine::Ref<OrvObjectPoolManager>& ref) { return !ref.Get(); });
        for (const auto& ref : _woken)
            if (ref->GetGameObject()->ActiveInHierarchy()) {
                found = ref.Get();
                break;
            }
        if (!found) {
            // A new object stands at the origin with identity rotation and unit scale; the manager's
            // creation step runs at once.
            GameObject* host = GameObject::Create("OrvObjectPoolManager");
            found = host->AddComponent<OrvObjectPoolManager>();
        }
        _instance = found;
    }
    OrvObjectPoolManager* manager = _instance.Get();
    // Checked on each call, not just at creation, since the container can be destroyed while the
    // manager survives, as on a scene load.
    if (!manager->_pooledObjectsContainer) {
        GameObject* container = GameObject::Create("PooledObjects");
        // Being inactive is the container's whole purpose: whatever is parked beneath it sleeps
        // without its own active flag being touched.
        container->SetActive(false);
        manager->_pooledObjectsContainer = container;
    }
    return manager;
}

void OrvObjectPoolManager::Awake() {
    GameObject::DontDestroyOnLoad(GetGameObject());
    // Set before the startup pools are built, because CreateStartupPools calls Instance, which
    // would otherwise search for or create a manager while this one is still waking. The manager
    // woken last becomes the current one.
    _instance = this;
    _woken.emplace_back(this);
    if (StartupPoolMode == StartupPoolModes::OnCreation)
        CreateStartupPools();
}

void OrvObjectPoolManager::Start() {
    if (StartupPoolMode == StartupPoolModes::OnFirstFrame)
        CreateStartupPools();
}

void OrvObjectPoolManager::OnDestroy() {
    // Pending delayed returns would act on a pool that no longer exists.
    for (const std::string& key : CoroutineKeys) {
        if (TavloCoroutine::CoroutineController::IsCoroutineRunning(key))
            TavloCoroutine::CoroutineController::StopCoroutine(key);
    }
    CoroutineKeys.clear();
    std::erase_if(_woken, [this](const engine::Ref<OrvObjectPoolManager>& ref) {
        return !ref.Get() || ref.Get() == this;
    });
    // Another manager may have woken later and taken over; its reference must survive this one's
    // end.
    if (_instance.Get() == this)
        _instance.Reset();
}

// Fills the pools of the current manager, which need not be the object whose Awake or Start made
// the call. The flag lives on that manager, so its list is processed once.
void OrvObjectPoolManager::CreateStartupPools() {
    OrvObjectPoolManager* manager = Instance();
    if (manager->_startupPoolsCreated)
        return;
    // Set before any building, so a builder that leads back here returns at once instead of
    // starting the list again.
    manager->_startupPoolsCreated = true;
    // Copied: a pool's builder may reach the manager while the pools are being filled.
    const std::vector<StartupPool> pools = manager->StartupPools;
    for (const StartupPool& pool : pools)
        CreatePool(pool.Template, pool.Size);
}

// Appends behind the idle objects. Taken slots stay in front of _head until they make up half of
// the buffer: with 8 slots and _head at 4 the four taken ones are erased, while with 10 slots and
// _head at 4 the buffer just grows. This keeps the cost of shifting spread over many calls.
void OrvObjectPoolManager::IdleQueue::push_back(GameObject* object) {
    // The returned-and-taken front is dropped once it is most of the buffer, moving the idle
    // objects down in place; the buffer keeps its room.
    if (_head > 0 && _head >= _items.size() / 2) {
        _items.erase(_items.begin(), _items.begin() + static_cast<std::ptrdiff_t>(_head));
        _head = 0;
    }
    _items.emplace_back(object);
}

// The queue must not be empty. The slot is reset and _head steps past it, so nothing is shifted;
// with three slots and _head at 2, the step to 3 reaches the end and the buffer is cleared.
void OrvObjectPoolManager::IdleQueue::pop_front() {
    _items[_head].Reset();
    if (++_head == _items.size())
        clear();
}

// Keeps the local pose of the first copy built for a template; later copies leave the entry as it
// is. Spawn reads the scale from it.
void OrvObjectPoolManager::Record(PoolTemplate prefab, const GameObject& copy) {
    if (_poolTransformDefaults.contains(prefab))
        return;
    const engine::Transform& transform = *copy.GetTransform();
    _poolTransformDefaults[prefab] =
        PooledObjectTransform{transform.LocalPosition(), transform.LocalScale(), transform.LocalRotation()};
}

void OrvObjectPoolManager::Park(GameObject& object) {
    object.GetTransform()->SetParent(_pooledObjectsContainer->GetTransform(), false);
}

// Registers a pool and fills it to the requested size. A null template is ignored, and so is one
// that already has a pool, so a second call with a larger size does not enlarge it.
void OrvObjectPoolManager::CreatePool(PoolTemplate prefab, int initialPoolSize) {
    OrvObjectPoolManager* manager = Instance();
    if (!prefab || manager->_pooledObjects.contains(prefab))
        return;
    auto& idle = manager->_pooledObjects[prefab];
    // Comparing as int matters for a negative size, which then builds nothing; as an unsigned
    // comparison it would become a huge target.
    while (static_cast<int>(idle.size()) < initialPoolSize) {
        // Built straight inside the inactive container: it keeps the template's local pose and stays
        // asleep until it is first handed out.
        GameObject* copy = prefab->Instantiate(manager->_pooledObjectsContainer->GetTransform());
        // Filling stops at the first failure. The pool stays registered with the copies already
        // built, and Spawn tries the template again once they run out.
        if (!copy || copy->IsDestroyed()) {
            engine::Log::Error("OrvObjectPoolManager: the template " + prefab->Path() + " built no object");
            return;
        }
        manager->Record(prefab, *copy);
        idle.push_back(copy);
    }
}

// The glm quaternion takes w first, so (1, 0, 0, 0) is the identity rotation. The shorter
// overloads fill in such defaults and end in the four-argument form.
GameObject* OrvObjectPoolManager::Spawn(PoolTemplate prefab) {
    return Spawn(prefab, nullptr, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}
GameObject* OrvObjectPoolManager::Spawn(PoolTemplate prefab, engine::Transform* parent) {
    return Spawn(prefab, parent, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}
GameObject* OrvObjectPoolManager::Spawn(PoolTemplate prefab, const glm::vec3& position) {
    return Spawn(prefab, nullptr, position, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}
GameObject* OrvObjectPoolManager::Spawn(PoolTemplate prefab, engine::Transform* parent,
                                        const glm::vec3& position) {
    return Spawn(prefab, parent, position, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}
GameObject* OrvObjectPoolManager::Spawn(PoolTemplate prefab, const glm::vec3& position,
                                        const glm::quat& rotation) {
    return Spawn(prefab, nullptr, position, rotation);
}

// Hands out the longest-idle living object, or builds a new one when the queue has none, then
// places it under the parent and records it as spawned. Returns null for a missing template or a
// failed build.
GameObject* OrvObjectPoolManager::Spawn(PoolTemplate prefab, engine::Transform* parent,
                                        const glm::vec3& position, const glm::quat& rotation) {
    if (!prefab) {
        engine::Log::Error("OrvObjectPoolManager: Spawn needs a template, got none");
        return nullptr;
    }
    OrvObjectPoolManager* manager = Instance();
    // The first Spawn of an unknown template parks one copy and takes it straight out again, so
    // the template's defaults are recorded along the way.
    if (!manager->_pooledObjects.contains(prefab))
        CreatePool(prefab, 1);
    auto& idle = manager->_pooledObjects[prefab];

    GameObject* object = nullptr;
    // Objects destroyed while idle (for example with the container on a scene load) are skipped.
    while (!object && !idle.empty()) {
        object = idle.front().Get();
        idle.pop_front();
    }
    if (object) {
        engine::Transform& transform = *object->GetTransform();
        // A user may have changed the scale: a copy built at 1 and returned at 2 goes out at 1
        // again. Position and rotation come from the caller, so their recorded defaults are not
        // needed.
        transform.SetLocalScale(manager->_poolTransformDefaults[prefab].DefaultScale);
        transform.SetPositionAndRotation(position, rotation);
    } else {
        // This copy never passes through the queue on its way out; it enters the pool when it is
        // first recycled.
        object = prefab->Instantiate(position, rotation);
        if (!object || object->IsDestroyed()) {
            engine::Log::Error("OrvObjectPoolManager: the template " + prefab->Path() + " built no object");
            return nullptr;
        }
        // Recorded before the move to the new parent, so the scale is read from the copy as it was
        // built.
        manager->Record(prefab, *object);
    }
    // Leaving the inactive container makes the object live.
    object->GetTransform()->SetParent(parent, true);
    // The counter only goes up, giving each hand-out its own number. The bulk operations sort by
    // it to recover the order of spawning.
    Spawned record{object, prefab, manager->_nextOrder++};
    // Recycle keeps the map nodes it removes. Giving one a new key and value avoids allocating a
    // node for this spawn.
    if (!manager->_spareRecords.empty()) {
        auto node = std::move(manager->_spareRecords.back());
        manager->_spareRecords.pop_back();
        node.key() = object->InstanceId();
        node.mapped() = std::move(record);
        auto placed = manager->_spawnedObjects.insert(std::move(node));
        // A record already under the id is written over, as the map's own insertion would.
        if (!placed.inserted)
            placed.position->second = std::move(placed.node.mapped());
    } else {
        manager->_spawnedObjects[object->InstanceId()] = std::move(record);
    }
    return object;
}

// Returns a spawned object to its template's queue. Null and destroyed objects are ignored; a
// living object without a spawned record, whether it never came from the pool or has already been
// returned, is destroyed.
void OrvObjectPoolManager::Recycle(GameObject* obj) {
    if (!obj || obj->IsDestroyed())
        return;
    OrvObjectPoolManager* manager = Instance();
    auto it = manager->_spawnedObjects.find(obj->InstanceId());
    if (it == manager->_spawnedObjects.end()) {
        GameObject::Destroy(obj);
        return;
    }
    // Copied out first, because the record it comes from is blanked two steps later.
    PoolTemplate prefab = it->second.prefab;
    auto node = manager->_spawnedObjects.extract(it);
    // Blanked so that a spare node does not go on referring to the returned object.
    node.mapped() = Spawned{};
    manager->_spareRecords.push_back(std::move(node));
    // The queue is updated before the move, so by the time Park puts the object to sleep it
    // already counts as pooled.
    manager->_pooledObjects[prefab].push_back(obj);
    manager->Park(*obj);
}

void OrvObjectPoolManager::RecycleAll(PoolTemplate prefab) {
    RecycleWhere(false, prefab);
}

void OrvObjectPoolManager::RecycleAll() {
    RecycleWhere(true, nullptr);
}

// Works in two passes: it gathers the matching objects first and recycles them afterwards, because
// Recycle extracts entries from the very map being walked.
void OrvObjectPoolManager::RecycleWhere(bool everyTemplate, PoolTemplate prefab) {
    OrvObjectPoolManager* manager = Instance();
    std::vector<std::pair<std::uint64_t, GameObject*>> ordered;
    for (auto it = manager->_spawnedObjects.begin(); it != manager->_spawnedObjects.end();) {
        if (everyTemplate || it->second.prefab == prefab) {
            // A handed-out object its user destroyed cannot come back; its record goes.
            if (GameObject* object = it->second.object.Get()) {
                ordered.emplace_back(it->second.order, object);
            } else {
                // The erase already yields the next entry, so the step at the end of the loop must
                // be skipped or one record would be missed.
                it = manager->_spawnedObjects.erase(it);
                continue;
            }
        }
        ++it;
    }
    // Map order says nothing about age. Sorting turns orders 7, 3, 5 into 3, 5, 7, so the objects
    // spawned earliest are queued first and reused first.
    std::sort(ordered.begin(), ordered.end());
    for (auto& [order, object] : ordered)
        TempList.push_back(object);
    for (GameObject* object : TempList)
        Recycle(object);
    TempList.clear();
}

bool OrvObjectPoolManager::IsSpawned(const GameObject* obj) {
    if (!obj || obj->IsDestroyed())
        return false;
    return Instance()->_spawnedObjects.contains(obj->InstanceId());
}

int OrvObjectPoolManager::CountPooled(PoolTemplate prefab) {
    OrvObjectPoolManager* manager = Instance();
    auto it = manager->_pooledObjects.find(prefab);
    if (it == manager->_pooledObjects.end())
        return 0;
    // References to objects destroyed while idle may still be queued; they convert to false and
    // are left out.
    return static_cast<int>(std::count_if(it->second.begin(), it->second.end(),
                                          [](const auto& ref) { return static_cast<bool>(ref); }));
}

int OrvObjectPoolManager::CountSpawned(PoolTemplate prefab) {
    OrvObjectPoolManager* manager = Instance();
    // Counts records, not living objects, so one destroyed by its user is included while its
    // record remains; GetSpawned leaves it out.
    return static_cast<int>(
        std::count_if(manager->_spawnedObjects.begin(), manager->_spawnedObjects.end(),
                      [prefab](const auto& entry) { return entry.second.prefab == prefab; }));
}

int OrvObjectPoolManager::CountAllPooled() {
    OrvObjectPoolManager* manager = Instance();
    int count = 0;
    // Goes through CountPooled for each template, so destroyed idle objects are left out of the
    // total too.
    for (const auto& [prefab, idle] : manager->_pooledObjects)
        count += CountPooled(prefab);
    return count;
}

// Lists the living idle objects from the front of the queue, which is the order Spawn would take
// them in. A template without a pool adds nothing, but the list is still emptied unless appending.
OrvObjectPoolManager::ObjectList& OrvObjectPoolManager::GetPooled(PoolTemplate prefab, ObjectList& list,
                                                                  bool appendList) {
    if (!appendList)
        list.clear();
    OrvObjectPoolManager* manager = Instance();
    auto it = manager->_pooledObjects.find(prefab);
    if (it == manager->_pooledObjects.end())
        return list;
    for (const auto& ref : it->second)
        if (GameObject* object = ref.Get())
            list.push_back(object);
    return list;
}

OrvObjectPoolManager::ObjectList OrvObjectPoolManager::GetPooled(PoolTemplate prefab) {
    ObjectList list;
    GetPooled(prefab, list, false);
    return list;
}

OrvObjectPoolManager::ObjectList& OrvObjectPoolManager::GetSpawned(PoolTemplate prefab, ObjectList& list,
                                                                   bool appendList) {
    if (!appendList)
        list.clear();
    OrvObjectPoolManager* manager = Instance();
    std::vector<std::pair<std::uint64_t, GameObject*>> ordered;
    for (const auto& [id, spawned] : manager->_spawnedObjects)
        if (spawned.prefab == prefab)
            if (GameObject* object = spawned.object.Get())
                ordered.emplace_back(spawned.order, object);
    // Sorted apart from the caller's list, so entries kept by appendList stay in front and are not
    // reordered.
    std::sort(ordered.begin(), ordered.end());
    for (auto& [order, object] : ordered)
        list.push_back(object);
    return list;
}

OrvObjectPoolManager::ObjectList OrvObjectPoolManager::GetSpawned(PoolTemplate prefab) {
    ObjectList list;
    GetSpawned(prefab, list, false);
    return list;
}

void OrvObjectPoolManager::DestroyPooled(PoolTemplate prefab) {
    OrvObjectPoolManager* manager = Instance();
    auto it = manager->_pooledObjects.find(prefab);
    if (it == manager->_pooledObjects.end())
        return;
    // Taken out of the map before anything is destroyed, so the pool already reads as empty during
    // the loop. The entry itself stays, and a later Spawn builds a copy directly.
    auto idle = std::move(it->second);
    // A moved-from queue has no guaranteed contents; clearing it puts it in a known empty state.
    it->second.clear();
    for (const auto& ref : idle)
        if (GameObject* object = ref.Get())
            GameObject::Destroy(object);
}

void OrvObjectPoolManager::DestroyAll(PoolTemplate prefab) {
    // Recycling comes first so that objects in use join the idle queue, where the next call
    // destroys them together with the rest.
    RecycleAll(prefab);
    DestroyPooled(prefab);
}

void OrvObjectPoolManager::Recycle(engine::Component* obj, float delay, std::function<void()> onComplete) {
    if (!obj || obj->IsDestroyed())
        return;
    OrvObjectPoolManager* manager = Instance();
    // The instance id sets apart the keys of different components. The manager remembers the key
    // so that OnDestroy can stop a return that is still pending.
    std::string key = "particleDelayedDestroyRoutine" + std::to_string(obj->InstanceId());
    manager->CoroutineKeys.push_back(key);
    // Component and manager are both held by engine reference, since either may be destroyed
    // during the delay; the callback looks them up again before use.
    engine::Ref<engine::Component> target = obj;
    engine::Ref<OrvObjectPoolManager> owner = manager;
    TavloCoroutine::CoroutineController::DoAfterGivenTime(
        delay,
        [key, target, owner, onComplete = std::move(onComplete)] {
            if (OrvObjectPoolManager* pool = owner.Get()) {
                auto& keys = pool->CoroutineKeys;
                // Erases a single match, the counterpart of the one key added when the return was
                // scheduled.
                if (auto it = std::find(keys.begin(), keys.end(), key); it != keys.end())
                    keys.erase(it);
            }
            // The object may have been destroyed by its user meanwhile; there is nothing to return then.
            if (engine::Component* component = target.Get())
                Recycle(component->GetGameObject());
            // Runs whether or not there was still an object to return, so a caller waiting for the
            // delay is told in both cases.
            if (onComplete)
                onComplete();
        },
        key, false, true);
}

}  // namespace Plugins::OrvObjectPool
