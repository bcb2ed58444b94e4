/*
 * Runs Bullet's discrete step over the awake objects and the islands they reach, instead of over
 * the whole world, while _narrowed is set. Two arrays parallel to the world's object list,
 * _awakePlace and _bodyPlace, map a world index to a place in the awake list and in the list of
 * non-static bodies, and adding or removing an object must keep them in step. Within a step,
 * Refresh tidies the awake list, calculateSimulationIslands gathers and marks the bodies involved,
 * and solveConstraints relies on those marks and then lists what was woken for the stages that
 * follow.
 */
#include "engine/physics/DynamicsWorld.h"

#include <algorithm>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include "engine/physics/PairCache.h"
#include "engine/physics/SplitBroadphase.h"

namespace engine::physics_detail {

namespace {

btCollisionObject* ObjectOf(const btBroadphaseProxy* proxy) {
    return static_cast<btCollisionObject*>(proxy->m_clientObject);
}

// The object must be one of the pair's two; for a stranger this simply returns the first.
btCollisionObject* OtherOf(const btBroadphasePair& pair, const btCollisionObject* object) {
    btCollisionObject* first = ObjectOf(pair.m_pProxy0);
    return first == object ? ObjectOf(pair.m_pProxy1) : first;
}

// Null counts as not dynamic, so callers can pass a body pointer without checking it.
bool Dynamic(const btCollisionObject* object) {
    return object && !object->isStaticOrKinematicObject();
}

// A negative tag on body A means it belongs to no island, so body B decides: tags -1 and 4 give 4.
// solveConstraints sorts by this value and SolverBatch searches by it, so both must use the same
// function.
int IslandOf(const btTypedConstraint* constraint) {
    const int a = constraint->getRigidBodyA().getIslandTag();
    return a >= 0 ? a : constraint->getRigidBodyB().getIslandTag();
}

}  // namespace

// A collision world that only holds a list: the bodies of this step's islands, handed to Bullet's
// island manager in place of the whole world. It owns none of them.
struct DynamicsWorld::IslandView final : btCollisionWorld {
    using btCollisionWorld::btCollisionWorld;
    // The base destructor destroys the broadphase proxies of the objects still listed. These
    // bodies belong to the real world, so the list has to be empty before that runs.
    ~IslandView() override { m_collisionObjects.clear(); }
    // Gives direct access because adding through the world's own interface would register the
    // bodies a second time and overwrite their world index.
    btCollisionObjectArray& Objects() { return m_collisionObjects; }
};

// The dispatcher as the island manager sees it: the real one, but its contacts are only those of
// this step's islands and of the awake objects, in the real one's order.
struct DynamicsWorld::ManifoldView final : btDispatcher {
    // Keeps only a reference, so the real dispatcher must outlive the view.
    explicit ManifoldView(btDispatcher& real) : real(real) {}

    btCollisionAlgorithm* findAlgorithm(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                                        btPersistentManifold* shared, ebtDispatcherQueryType type) override {
        return real.findAlgorithm(a, b, shared, type);
    }
    btPersistentManifold* getNewManifold(const btCollisionObject* a, const btCollisionObject* b) override {
        return real.getNewManifold(a, b);
    }
    void releaseManifold(btPersistentManifold* manifold) override { real.releaseManifold(manifold); }
    void clearManifold(btPersistentManifold* manifold) override { real.clearManifold(manifold); }
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        return real.needsCollision(a, b);
    }
    bool needsResponse(const btCollisionObject* a, const btCollisionObject* b) override {
        return real.needsResponse(a, b);
    }
    void dispatchAllCollisionPairs(btOverlappingPairCache* pairs, const btDispatcherInfo& info,
                                   btDispatcher* dispatcher) override {
        real.dispatchAllCollisionPairs(pairs, info, dispatcher);
    }
    // This count, the indexed getter and the raw pointer below are where the view differs from the
    // real dispatcher; the other calls are passed on. All three must describe the same array,
    // which solveConstraints refills before each use.
    int getNumManifolds() const override { return static_cast<int>(manifolds.size()); }
    btPersistentManifold* getManifoldByIndexInternal(int index) override {
        return manifolds[static_cast<std::size_t>(index)];
    }
    btPersistentManifold** getInternalManifoldPointer() override {
        return manifolds.empty() ? nullptr : manifolds.data();
    }
    btPoolAllocator* getInternalManifoldPool() override { return real.getInternalManifoldPool(); }
    const btPoolAllocator* getInternalManifoldPool() const override {
        // The member is a non-const reference, so the cast is needed to reach the const overload.
        return static_cast<const btDispatcher&>(real).getInternalManifoldPool();
    }
    void* allocateCollisionAlgorithm(int size) override { return real.allocateCollisionAlgorithm(size); }
    void freeCollisionAlgorithm(void* memory) override { real.freeCollisionAlgorithm(memory); }

    btDispatcher& real;
    std::vector<btPersistentManifold*> manifolds;
};

// Hands the solver the islands the island manager reports as awake, with their joints. Small
// islands are gathered into one batch until it holds more contacts and joints than the solver
// info's minimum batch size, as Bullet's own world does.
struct DynamicsWorld::SolverBatch final : btSimulationIslandManager::IslandCallback {
    void processIsland(btCollisionObject** islandBodies, int bodyCount,
                       btPersistentManifold** islandManifolds, int manifoldCount, int islandId) override {
        if (islandId < 0) {
            // Islands not split: everything at once.
            solver->solveGroup(islandBodies, bodyCount, islandManifolds, manifoldCount, constraints,
                               constraintCount, *info, draw, dispatcher);
            return;
        }
        // The island's joints: a run of the list, which is in island order.
        btTypedConstraint** first = nullptr;
        // Counting matches from the first one describes the run only if equal islands lie side by
        // side. With joints of islands 0, 2, 2, 5 and island 2 asked for, first points at index 1
        // and count is 2.
        int count = 0;
        for (int i = 0; i < constraintCount; ++i) {
            if (IslandOf(constraints[i]) != islandId)
                continue;
            if (!first)
                first = constraints + i;
            ++count;
        }
        // With a minimum of 1 or less each island is solved on its own, straight from the
        // manager's arrays, and the batch stays empty.
        if (info->m_minimumSolverBatchSize <= 1) {
            solver->solveGroup(islandBodies, bodyCount, islandManifolds, manifoldCount, first, count, *info,
                               draw, dispatcher);
            return;
        }
        for (int i = 0; i < bodyCount; ++i)
            bodies.push_back(islandBodies[i]);
        for (int i = 0; i < manifoldCount; ++i)
            manifolds.push_back(islandManifolds[i]);
        for (int i = 0; i < count; ++i)
            joints.push_back(first[i]);
        // With a minimum of 128, an island of 100 contacts and joints waits; a next one of 40
        // brings the sum to 140 and both are solved together. Bodies do not count towards the sum.
        if (manifolds.size() + joints.size() > info->m_minimumSolverBatchSize)
            Flush();
    }

    // Solves what has been gathered and empties the batch. It must also be called after the last
    // island, since islands that never passed the minimum are still waiting here. Empty arrays are
    // passed as null because they have no element 0 to point at.
    void Flush() {
        solver->solveGroup(bodies.size() ? &bodies[0] : nullptr, bodies.size(),
                           manifolds.size() ? &manifolds[0] : nullptr, manifolds.size(),
                           joints.size() ? &joints[0] : nullptr, joints.size(), *info, draw, dispatcher);
        bodies.resize(0);
        manifolds.resize(0);
        joints.resize(0);
    }

    // The pointers from here to constraintCount are borrowed and set again by each narrowed
    // solveConstraints before any island is processed. The three arrays below them carry islands
    // from one processIsland call to the next.
    btContactSolverInfo* info = nullptr;
    btConstraintSolver* solver = nullptr;
    btDispatcher* dispatcher = nullptr;
    btIDebugDraw* draw = nullptr;
    btTypedConstraint** constraints = nullptr;
    int constraintCount = 0;
    btAlignedObjectArray<btCollisionObject*> bodies;
    btAlignedObjectArray<btPersistentManifold*> manifolds;
    btAlignedObjectArray<btTypedConstraint*> joints;
};

DynamicsWorld::DynamicsWorld(btCollisionDispatcher* dispatcher, SplitBroadphase* broadphase,
                             btConstraintSolver* solver, btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config),
      _pairs(&broadphase->Pairs()),
      _islandView(std::make_unique<IslandView>(dispatcher, broadphase, config)),
      _manifoldView(std::make_unique<ManifoldView>(*dispatcher)),
      _batch(std::make_unique<SolverBatch>()) {}

// Defined here because the unique_ptr members can only delete the nested types where those are
// complete.
DynamicsWorld::~DynamicsWorld() = default;

// [SECTION] Joining and leaving
void DynamicsWorld::addCollisionObject(btCollisionObject* object, int group, int mask) {
    // Bullet goes first, since it assigns the world index that Joined reads.
    btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
    Joined(object);
}

void DynamicsWorld::addRigidBody(btRigidBody* body) {
    btDiscreteDynamicsWorld::addRigidBody(body);
    // Bullet's addRigidBody itself goes through the virtual addCollisionObject, so Joined can run
    // twice for one body. That does no harm: the second run writes the same places, and Wake skips
    // an object already listed.
    Joined(body);
    Track(body);
}

void DynamicsWorld::addRigidBody(btRigidBody* body, int group, int mask) {
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    Joined(body);
    Track(body);
}

void DynamicsWorld::removeRigidBody(btRigidBody* body) {
    TakeOut(body);
}

void DynamicsWorld::removeCollisionObject(btCollisionObject* object) {
    // Rigid bodies take the other route because they also stand in the non-static and perhaps the
    // kinematic list.
    if (btRigidBody* body = btRigidBody::upcast(object)) {
        removeRigidBody(body);
        return;
    }
    // Leaving reads the object's index and compares sizes with the world's list, so it has to run
    // before the removal. RelistPlaces rebuilds from the list as it stands afterwards, so it has
    // to run after it.
    const bool found = Leaving(object);
    btCollisionWorld::removeCollisionObject(object);
    if (!found)
        RelistPlaces();
}

// Does the whole of Bullet's removal by hand: the body leaves the kinematic list, the non-static
// list and then the collision world. Its _bodyPlace entry is still needed for the second of these
// and is dropped by Leaving afterwards.
void DynamicsWorld::TakeOut(btRigidBody* body) {
    std::erase(_kinematic, body);
    // Out of the list of non-static bodies as Bullet takes it out (the last one moves into its
    // place), found by its recorded place rather than by a search of the whole list.
    const int worldPlace = body->getWorldArrayIndex();
    int place = worldPlace >= 0 && worldPlace < static_cast<int>(_bodyPlace.size())
                    ? _bodyPlace[static_cast<std::size_t>(worldPlace)]
                    : -1;
    // The recorded place is used only if the body really stands there. Otherwise the list is
    // searched, and a body that is not in it, such as a static one, ends up with -1 and skips the
    // removal below.
    if (place < 0 || place >= m_nonStaticRigidBodies.size() || m_nonStaticRigidBodies[place] != body) {
        place = m_nonStaticRigidBodies.findLinearSearch(body);
        if (place >= m_nonStaticRigidBodies.size())
            place = -1;
    }
    if (place >= 0) {
        const int last = m_nonStaticRigidBodies.size() - 1;
        // Taking place 1 out of four bodies moves the one at place 3 to place 1, so its record
        // must change from 3 to 1. When the body is itself the last, nothing moves and the pop is
        // enough.
        if (place != last) {
            m_nonStaticRigidBodies.swap(place, last);
            const btRigidBody* moved = m_nonStaticRigidBodies[place];
            if (const int at = moved->getWorldArrayIndex();
                at >= 0 && at < static_cast<int>(_bodyPlace.size()))
                _bodyPlace[static_cast<std::size_t>(at)] = place;
        }
        m_nonStaticRigidBodies.pop_back();
    }
    const bool found = Leaving(body);
    btCollisionWorld::removeCollisionObject(body);
    if (!found)
        RelistPlaces();
}

// The kinematic flag is read at this moment only, so a body made kinematic later is not listed
// until Track runs for it again. The search keeps a body from being listed twice.
void DynamicsWorld::Track(btRigidBody* body) {
    if (body->isKinematicObject() &&
        std::find(_kinematic.begin(), _kinematic.end(), body) == _kinematic.end())
        _kinematic.push_back(body);
}

void DynamicsWorld::Joined(btCollisionObject* object) {
    // Entries for new objects start at -1, meaning not listed, and both arrays end up as long as
    // the world's object list.
    _awakePlace.resize(static_cast<std::size_t>(m_collisionObjects.size()), -1);
    _bodyPlace.resize(static_cast<std::size_t>(m_collisionObjects.size()), -1);
    const int count = m_nonStaticRigidBodies.size();
    // Bullet appends a non-static body to the end of its list, so checking the last element is
    // enough. Plain collision objects and static bodies do not match and keep -1.
    if (count > 0 && m_nonStaticRigidBodies[count - 1] == object)
        _bodyPlace[static_cast<std::size_t>(object->getWorldArrayIndex())] = count - 1;
    if (object->isActive())
        Wake(*object);
}

// Drops the object's entries from both place arrays while it is still in the world. False means
// the arrays did not match the world's list; the object is then only taken off the awake list, and
// the caller must call RelistPlaces once the removal is done.
bool DynamicsWorld::Leaving(btCollisionObject* object) {
    const int place = object->getWorldArrayIndex();
    const int last = m_collisionObjects.size() - 1;
    if (place < 0 || place > last || m_collisionObjects[place] != object ||
        static_cast<int>(_awakePlace.size()) != last + 1 || static_cast<int>(_bodyPlace.size()) != last + 1) {
        std::erase(_awake, object);
        return false;
    }
    // This has to come before the entries move. Unlist may give a new awake place to the world's
    // last object and writes it under that object's present index, from where it is copied just
    // below.
    if (_awakePlace[static_cast<std::size_t>(place)] >= 0)
        Unlist(place);
    // The world moves its last object into the freed place.
    _awakePlace[static_cast<std::size_t>(place)] = _awakePlace[static_cast<std::size_t>(last)];
    _awakePlace.pop_back();
    _bodyPlace[static_cast<std::size_t>(place)] = _bodyPlace[static_cast<std::size_t>(last)];
    _bodyPlace.pop_back();
    return true;
}

// The slow way back to matching arrays: both are rebuilt from the world's lists and the awake
// list, at a cost that grows with the whole world.
void DynamicsWorld::RelistPlaces() {
    _bodyPlace.assign(static_cast<std::size_t>(m_collisionObjects.size()), -1);
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        if (const int at = m_nonStaticRigidBodies[i]->getWorldArrayIndex();
            at >= 0 && at < m_collisionObjects.size())
            _bodyPlace[static_cast<std::size_t>(at)] = i;
    _awakePlace.assign(static_cast<std::size_t>(m_collisionObjects.size()), -1);
    // Bullet gives an object outside the world index -1. Such entries must go before the loop
    // below uses the index as a subscript.
    std::erase_if(_awake, [](const btCollisionObject* object) { return object->getWorldArrayIndex() < 0; });
    for (std::size_t i = 0; i < _awake.size(); ++i)
        _awakePlace[static_cast<std::size_t>(_awake[i]->getWorldArrayIndex())] = static_cast<int>(i);
}

// [SECTION] The awake list
void DynamicsWorld::Wake(btCollisionObject& object) {
    const int place = object.getWorldArrayIndex();
    // Comparing the address as well as the index turns away an object that is in no world or in
    // another one, whose index could fall inside this array by chance.
    if (place < 0 || place >= static_cast<int>(_awakePlace.size()) || m_collisionObjects[place] != &object)
        return;
    int& listed = _awakePlace[static_cast<std::size_t>(place)];
    if (listed >= 0)
        return;
    // New entries go to the end, so the list is out of world order until the next Refresh sorts
    // it.
    listed = static_cast<int>(_awake.size());
    _awake.push_back(&object);
}

// Takes one object off the awake list by moving the last entry into its place; with three entries,
// removing the first moves the third to place 0. The object must be listed, as its recorded place
// is used as a subscript unchecked.
void DynamicsWorld::Unlist(int worldIndex) {
    int& listed = _awakePlace[static_cast<std::size_t>(worldIndex)];
    const auto at = static_cast<std::size_t>(listed);
    btCollisionObject* moved = _awake.back();
    _awake[at] = moved;
    _awakePlace[static_cast<std::size_t>(moved->getWorldArrayIndex())] = static_cast<int>(at);
    _awake.pop_back();
    // Written last on purpose: if the object was itself the last entry, the line that records the
    // moved object's place has just written to this same element.
    listed = -1;
}

// Checks both directions: each listed object's record points back at its entry, and each active
// object is listed. A listed object that sleeps is no error, since Refresh drops those at the
// start of the next step. It walks the whole world, so its cost does not shrink with the awake
// list.
bool DynamicsWorld::AwakeListComplete() const {
    if (static_cast<int>(_awakePlace.size()) != m_collisionObjects.size())
        return false;
    for (std::size_t i = 0; i < _awake.size(); ++i) {
        const int place = _awake[i]->getWorldArrayIndex();
        if (place < 0 || _awakePlace[static_cast<std::size_t>(place)] != static_cast<int>(i))
            return false;
    }
    for (int i = 0; i < m_collisionObjects.size(); ++i)
        if (m_collisionObjects[i]->isActive() && _awakePlace[static_cast<std::size_t>(i)] < 0)
            return false;
    return true;
}

void DynamicsWorld::SetNarrowed(bool narrowed) {
    // Without a change of mode the list stays as it is, so repeated calls cost nothing.
    if (narrowed == _narrowed)
        return;
    _narrowed = narrowed;
    // Made anew from the whole world: while the step visited everything, nothing was listed.
    _awake.clear();
    _awakePlace.assign(static_cast<std::size_t>(m_collisionObjects.size()), -1);
    for (int i = 0; i < m_collisionObjects.size(); ++i)
        if (m_collisionObjects[i]->isActive())
            Wake(*m_collisionObjects[i]);
}

// Drops sleepers, restores world order and makes the body list anew. It adds nothing to the awake
// list: an object activated from outside the step has to come in through Wake.
void DynamicsWorld::Refresh() {
    for (std::size_t i = 0; i < _awake.size();) {
        // The index stays put after a removal, because the entry moved in from the end has not
        // been tested yet.
        if (_awake[i]->isActive())
            ++i;
        else
            Unlist(_awake[i]->getWorldArrayIndex());  // the last one takes its place
    }
    std::sort(_awake.begin(), _awake.end(), [](const btCollisionObject* a, const btCollisionObject* b) {
        return a->getWorldArrayIndex() < b->getWorldArrayIndex();
    });
    // Sorting moved the entries, so their recorded places are written again; Unlist and Wake
    // depend on them.
    for (std::size_t i = 0; i < _awake.size(); ++i)
        _awakePlace[static_cast<std::size_t>(_awake[i]->getWorldArrayIndex())] = static_cast<int>(i);
    ListAwakeBodies();
}

void DynamicsWorld::ListAwakeBodies() {
    // Those that fell asleep in this step stay until the next one: the activation update zeroes
    // their velocities and the forces are cleared, as Bullet's loops over every body do. In the
    // order of Bullet's list of non-static bodies, which its loops follow (the order the bodies'
    // new poses are handed out in, and their swept contacts made in).
    _awakeBodies.clear();
    for (btCollisionObject* object : _awake)
        if (btRigidBody* body = btRigidBody::upcast(object);
            body && !body->isStaticObject() && PlaceOf(body) >= 0)
            _awakeBodies.push_back(body);
    std::sort(_awakeBodies.begin(), _awakeBodies.end(),
              [this](const btRigidBody* a, const btRigidBody* b) { return PlaceOf(a) < PlaceOf(b); });
}

// Returns -1 for a body that is outside the world or not in the list of non-static bodies.
int DynamicsWorld::PlaceOf(const btRigidBody* body) const {
    const int at = body->getWorldArrayIndex();
    return at >= 0 && at < static_cast<int>(_bodyPlace.size()) ? _bodyPlace[static_cast<std::size_t>(at)]
                                                               : -1;
}

// True only the first time an object is met under the current stamp, which is what keeps _involved
// free of duplicates. Objects that do not stand in this world are refused. Marks go by world
// index, so no object may join or leave between calculateSimulationIslands and solveConstraints.
bool DynamicsWorld::Mark(const btCollisionObject* object) {
    const int place = object->getWorldArrayIndex();
    if (place < 0 || place >= static_cast<int>(_marks.size()) || m_collisionObjects[place] != object)
        return false;
    unsigned& mark = _marks[static_cast<std::size_t>(place)];
    if (mark == _stamp)
        return false;
    mark = _stamp;
    return true;
}

bool DynamicsWorld::Marked(const btCollisionObject* object) const {
    const int place = object->getWorldArrayIndex();
    return place >= 0 && place < static_cast<int>(_marks.size()) && m_collisionObjects[place] == object &&
           _marks[static_cast<std::size_t>(place)] == _stamp;
}

// Adds to places without clearing it, so callers can collect the pairs of several objects; they
// clear it themselves first. The values are subscripts into the pair array and hold only until
// that array changes. An object without a broadphase proxy adds nothing.
void DynamicsWorld::PairsOf(const btCollisionObject* object, std::vector<int>& places) const {
    if (const btBroadphaseProxy* proxy = object->getBroadphaseHandle())
        _pairs->PairsOf(proxy, places);
}

// A pair whose two objects are both asked for is collected twice, and its contacts must not be
// handled twice. Places 5, 2, 5, 1 become 1, 2, 5, which is also the order of the pair array.
void DynamicsWorld::SortUnique(std::vector<int>& places) {
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
}

// [SECTION] The step
int DynamicsWorld::stepSimulation(btScalar timeStep, int maxSubSteps, btScalar fixedTimeStep) {
    // Done once per call, before any substep; later substeps use the list as solveConstraints
    // leaves it.
    if (_narrowed)
        Refresh();
    return btDiscreteDynamicsWorld::stepSimulation(timeStep, maxSubSteps, fixedTimeStep);
}

void DynamicsWorld::saveKinematicState(btScalar timeStep) {
    // Goes through the kinematic list in both modes. The flag is tested again because a body may
    // have stopped being kinematic since Track listed it.
    for (btRigidBody* body : _kinematic)
        if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
            body->saveKinematicState(timeStep);
}

void DynamicsWorld::applyGravity() {
    if (!_narrowed) {
        btDiscreteDynamicsWorld::applyGravity();
        return;
    }
    // The list can hold bodies that have fallen asleep since it was made, hence the second test.
    for (btRigidBody* body : _awakeBodies)
        if (body->isActive())
            body->applyGravity();
}

void DynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
    // A sleeping body's prediction is its pose, where it already is.
    const auto predict = [timeStep](btRigidBody* body) {
        if (body->isStaticOrKinematicObject() || !body->isActive())
            return;
        // Damping changes the velocities from which the next line predicts the pose, so it comes
        // first.
        body->applyDamping(timeStep);
        body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    };
    if (_narrowed) {
        for (btRigidBody* body : _awakeBodies)
            predict(body);
        return;
    }
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        predict(m_nonStaticRigidBodies[i]);
}

void DynamicsWorld::createPredictiveContacts(btScalar timeStep) {
    if (!_narrowed) {
        btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
        return;
    }
    // Released even when no body is awake, or the last step's predictive contacts would still be
    // there for the island and solver stages.
    releasePredictiveContacts();
    if (!_awakeBodies.empty())
        createPredictiveContactsInternal(_awakeBodies.data(), static_cast<int>(_awakeBodies.size()),
                                         timeStep);
}

void DynamicsWorld::performDiscreteCollisionDetection() {
    if (!_narrowed) {
        btDiscreteDynamicsWorld::performDiscreteCollisionDetection();
        return;
    }
    // Pairs are found from the bounds, so these are brought up to date first. The places are
    // collected only after computeOverlappingPairs, which may rearrange the pair array.
    updateAabbs();
    computeOverlappingPairs();
    // A pair of two inactive objects is not tested (the dispatcher's filter says so): only the
    // pairs of the awake objects are walked, in the order of the pair array, as Bullet's walk over
    // all of them would meet them.
    _places.clear();
    for (const btCollisionObject* object : _awake)
        if (object->isActive())
            PairsOf(object, _places);
    SortUnique(_places);
    auto& dispatcher = static_cast<btCollisionDispatcher&>(*m_dispatcher1);
    btNearCallback nearCallback = dispatcher.getNearCallback();
    btBroadphasePair* pairs = _pairs->getOverlappingPairArrayPtr();
    for (int place : _places)
        nearCallback(pairs[place], dispatcher, getDispatchInfo());
}

void DynamicsWorld::updateAabbs() {
    // The force flag asks for the bounds of sleeping objects too, and the awake list cannot serve
    // that.
    if (!_narrowed || m_forceUpdateAllAabbs) {
        btDiscreteDynamicsWorld::updateAabbs();
        return;
    }
    for (btCollisionObject* object : _awake)
        if (object->isActive())
            updateSingleAabb(object);
}

void DynamicsWorld::calculateSimulationIslands() {
    if (!_narrowed) {
        btDiscreteDynamicsWorld::calculateSimulationIslands();
        return;
    }
    // Raising the stamp makes all old marks stale without touching them. When the counter wraps to
    // 0 the marks are really cleared and counting restarts at 1, because 0 stands for never marked
    // and old stamps would otherwise come round again.
    if (++_stamp == 0) {
        std::fill(_marks.begin(), _marks.end(), 0u);
        _stamp = 1;
    }
    _marks.resize(static_cast<std::size_t>(m_collisionObjects.size()), 0u);
    _involved.clear();
    // Static and kinematic objects are turned away here, so a floor under many piles does not join
    // them into one island.
    const auto reach = [this](const btCollisionObject* object) {
        if (Dynamic(object) && Mark(object))
            _involved.push_back(const_cast<btCollisionObject*>(object));
    };
    btBroadphasePair* pairs = _pairs->getOverlappingPairArrayPtr();
    // The awake bodies, and what an awake static or kinematic object touches (it may wake them).
    for (const btCollisionObject* object : _awake) {
        if (!object->isActive())
            continue;
        if (Dynamic(object)) {
            reach(object);
            continue;
        }
        _places.clear();
        PairsOf(object, _places);
        for (int place : _places)
            reach(OtherOf(pairs[place], object));
    }
    for (int i = 0; i < m_predictiveManifolds.size(); ++i) {
        const btPersistentManifold* manifold = m_predictiveManifolds[i];
        if (Dynamic(manifold->getBody0()) && Dynamic(manifold->getBody1())) {
            reach(manifold->getBody0());
            reach(manifold->getBody1());
        }
    }
    // Their islands: bodies joined by pairs (both taking part in islands) or by joints.
    for (std::size_t i = 0; i < _involved.size(); ++i) {
        const btCollisionObject* object = _involved[i];
        if (object->mergesSimulationIslands()) {
            _places.clear();
            PairsOf(object, _places);
            for (int place : _places)
                if (const btCollisionObject* other = OtherOf(pairs[place], object);
                    other->mergesSimulationIslands())
                    reach(other);
        }
        // Joints need their own look, as jointed bodies need not overlap and so may share no pair.
        // A joint with a static or kinematic end links no two islands.
        if (const btRigidBody* body = btRigidBody::upcast(object))
            for (int c = 0; c < body->getNumConstraintRefs(); ++c) {
                const btTypedConstraint* joint = const_cast<btRigidBody*>(body)->getConstraintRef(c);
                if (joint->isEnabled() && Dynamic(&joint->getRigidBodyA()) &&
                    Dynamic(&joint->getRigidBodyB())) {
                    reach(&joint->getRigidBodyA());
                    reach(&joint->getRigidBodyB());
                }
            }
    }
    // The order of discovery depends on the awake list; sorting by world index gives the bodies
    // the order they have in the world.
    std::sort(_involved.begin(), _involved.end(), [](const btCollisionObject* a, const btCollisionObject* b) {
        return a->getWorldArrayIndex() < b->getWorldArrayIndex();
    });
    // The island manager works on the view: each body's tag is its place there.
    btCollisionObjectArray& objects = _islandView->Objects();
    objects.resize(0);
    for (std::size_t i = 0; i < _involved.size(); ++i) {
        btCollisionObject* object = _involved[i];
        objects.push_back(object);
        // The tag doubles as the body's element number in the union-find, so it must run from 0
        // without gaps in the order of the view.
        object->setIslandTag(static_cast<int>(i));
        object->setCompanionId(-1);
        object->setHitFraction(1);
    }
    // Each body starts as an island of its own. The count must match the tags just given, and this
    // must come before the first unite.
    m_islandManager->initUnionFind(static_cast<int>(_involved.size()));
    btUnionFind& unions = m_islandManager->getUnionFind();
    _places.clear();
    for (const btCollisionObject* object : _involved)
        if (object->mergesSimulationIslands())
            PairsOf(object, _places);
    SortUnique(_places);
    for (int place : _places) {
        const btCollisionObject* a = ObjectOf(pairs[place].m_pProxy0);
        const btCollisionObject* b = ObjectOf(pairs[place].m_pProxy1);
        // Only marked objects were given a tag in this step. Checking both ends keeps stale tags
        // of other objects out of the union-find.
        if (a->mergesSimulationIslands() && b->mergesSimulationIslands() && Marked(a) && Marked(b))
            unions.unite(a->getIslandTag(), b->getIslandTag());
    }
    for (int i = 0; i < m_predictiveManifolds.size(); ++i) {
        const btPersistentManifold* manifold = m_predictiveManifolds[i];
        const btCollisionObject* a = manifold->getBody0();
        const btCollisionObject* b = manifold->getBody1();
        if (Dynamic(a) && Dynamic(b) && Marked(a) && Marked(b))
            unions.unite(a->getIslandTag(), b->getIslandTag());
    }
    for (int i = 0; i < m_constraints.size(); ++i) {
        const btTypedConstraint* joint = m_constraints[i];
        const btRigidBody* a = &joint->getRigidBodyA();
        const btRigidBody* b = &joint->getRigidBodyB();
        if (joint->isEnabled() && Dynamic(a) && Dynamic(b) && Marked(a) && Marked(b))
            unions.unite(a->getIslandTag(), b->getIslandTag());
    }
    // Replaces each body's place tag with the number of its island's root, which IslandOf reads
    // from now on.
    m_islandManager->storeIslandActivationState(_islandView.get());
}

void DynamicsWorld::solveConstraints(btContactSolverInfo& solverInfo) {
    if (!_narrowed) {
        btDiscreteDynamicsWorld::solveConstraints(solverInfo);
        return;
    }
    // The contacts the island manager may look at: those of the islands' bodies and of the awake
    // static and kinematic objects, in the dispatcher's order.
    _places.clear();
    for (const btCollisionObject* object : _involved)
        PairsOf(object, _places);
    // The islands hold dynamic bodies only, so the contacts of awake static and kinematic objects
    // are collected separately.
    for (const btCollisionObject* object : _awake)
        if (object->isActive() && !Dynamic(object))
            PairsOf(object, _places);
    SortUnique(_places);
    std::vector<btPersistentManifold*>& manifolds = _manifoldView->manifolds;
    manifolds.clear();
    btBroadphasePair* pairs = _pairs->getOverlappingPairArrayPtr();
    for (int place : _places) {
        // A pair that has not been through the narrow phase has no algorithm and therefore no
        // contacts.
        btCollisionAlgorithm* algorithm = pairs[place].m_algorithm;
        if (!algorithm)
            continue;
        // The algorithm appends its manifolds, so those of the previous pair have to go first.
        _pairManifolds.resize(0);
        algorithm->getAllContactManifolds(_pairManifolds);
        for (int i = 0; i < _pairManifolds.size(); ++i)
            manifolds.push_back(_pairManifolds[i]);
    }
    for (int i = 0; i < m_predictiveManifolds.size(); ++i)
        manifolds.push_back(m_predictiveManifolds[i]);
    // m_index1a is a manifold's position in the dispatcher's own list. Sorting by it also brings
    // duplicates together, which the unique call below needs.
    std::sort(manifolds.begin(), manifolds.end(),
              [](const btPersistentManifold* a, const btPersistentManifold* b) {
                  return a->m_index1a < b->m_index1a;
              });
    manifolds.erase(std::unique(manifolds.begin(), manifolds.end()), manifolds.end());
    // The joints of the islands' bodies, in island order: all of them sorted as Bullet sorts them,
    // then those of this step's islands taken in that order.
    _sortedJoints.resize(0);
    // A copy is sorted so that the world keeps its own order of joints. quickSort is not stable,
    // so sorting only the chosen joints could order those of one island differently.
    for (int i = 0; i < m_constraints.size(); ++i)
        _sortedJoints.push_back(m_constraints[i]);
    _sortedJoints.quickSort(
        [](const btTypedConstraint* a, const btTypedConstraint* b) { return IslandOf(a) < IslandOf(b); });
    _constraints.clear();
    for (int i = 0; i < _sortedJoints.size(); ++i) {
        btTypedConstraint* joint = _sortedJoints[i];
        // One marked end is enough: a joint between a moving body and a static one still has to be
        // solved with the body's island.
        if (Marked(&joint->getRigidBodyA()) || Marked(&joint->getRigidBodyB()))
            _constraints.push_back(joint);
    }
    SolverBatch& batch = *_batch;
    batch.info = &solverInfo;
    batch.solver = m_constraintSolver;
    batch.dispatcher = m_dispatcher1;
    batch.draw = getDebugDrawer();
    batch.constraints = _constraints.empty() ? nullptr : _constraints.data();
    batch.constraintCount = static_cast<int>(_constraints.size());
    // Tells the solver the totals before the first island; allSolved closes the round once
    // everything is flushed.
    m_constraintSolver->prepareSolve(_islandView->getNumCollisionObjects(),
                                     static_cast<int>(manifolds.size()));
    m_islandManager->buildAndProcessIslands(_manifoldView.get(), _islandView.get(), &batch);
    // Solves the small islands that never filled a batch; without it their contacts and joints
    // would be left out of this step.
    batch.Flush();
    m_constraintSolver->allSolved(solverInfo, getDebugDrawer());
    // The view must not keep pointers to bodies that may be removed before the next step.
    _islandView->Objects().resize(0);
    // What the islands woke (a pile an awake body touched, what a kinematic body pushed) is listed.
    for (btCollisionObject* object : _involved)
        if (object->isActive())
            Wake(*object);
    // The list is made again here so that bodies woken by their island are moved and get their
    // activation updated in this same step.
    ListAwakeBodies();
}

void DynamicsWorld::integrateTransforms(btScalar timeStep) {
    // Speculative restitution needs extra work in Bullet's own version, so that setting takes the
    // whole route.
    if (!_narrowed || m_applySpeculativeContactRestitution) {
        btDiscreteDynamicsWorld::integrateTransforms(timeStep);
        return;
    }
    if (!_awakeBodies.empty())
        integrateTransformsInternal(_awakeBodies.data(), static_cast<int>(_awakeBodies.size()), timeStep);
}

void DynamicsWorld::updateActivationState(btScalar timeStep) {
    if (!_narrowed) {
        btDiscreteDynamicsWorld::updateActivationState(timeStep);
        return;
    }
    for (btRigidBody* body : _awakeBodies) {
        body->updateDeactivation(timeStep);
        // A body still moving enough goes back to active, unless its deactivation is disabled, a
        // state that must be kept.
        if (!body->wantsSleeping()) {
            if (body->getActivationState() != DISABLE_DEACTIVATION)
                body->setActivationState(ACTIVE_TAG);
            continue;
        }
        // Kinematic bodies belong to no island that could put them to sleep, so they go to sleep
        // here directly.
        if (body->isStaticOrKinematicObject()) {
            body->setActivationState(ISLAND_SLEEPING);
            continue;
        }
        // A dynamic body only asks for sleep at this point. The island manager puts an island to
        // sleep when all its bodies have asked, so the sleeping state tested below comes from
        // there.
        if (body->getActivationState() == ACTIVE_TAG)
            body->setActivationState(WANTS_DEACTIVATION);
        if (body->getActivationState() == ISLAND_SLEEPING) {
            // Without this the body would wake later with the small velocities it fell asleep
            // with.
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
        }
    }
}

void DynamicsWorld::synchronizeMotionStates() {
    // The flag asks for the poses of all bodies, sleeping ones included, which the awake list does
    // not hold.
    if (!_narrowed || m_synchronizeAllMotionStates) {
        btDiscreteDynamicsWorld::synchronizeMotionStates();
        return;
    }
    for (btRigidBody* body : _awakeBodies)
        if (body->isActive())
            synchronizeSingleMotionState(body);
}

void DynamicsWorld::clearForces() {
    if (!_narrowed) {
        btDiscreteDynamicsWorld::clearForces();
        return;
    }
    // There is no test for being active: a body that fell asleep in this step must lose its forces
    // too, or they would act on it when it wakes.
    for (btRigidBody* body : _awakeBodies)
        body->clearForces();
}

}  // namespace engine::physics_detail
