#pragma once
// The physics world's Bullet world: Bullet's discrete dynamics world whose step visits the objects
// that are awake (and the pairs and contacts that involve one) instead of every object and every
// pair, so a level of thousands of resting items costs a step next to nothing. Bullet's own step
// goes through every object several times (gravity, motion, bounds, islands, activation, motion
// states, forces) and through every pair and every contact, even where all but a few sleep.
//
// The awake list holds every object that is active (awake, about to sleep, never sleeping), and may
// hold some that sleep (they leave it at the next step). Objects join it as they join the world
// awake, as the engine wakes them (`Activate`, `Wake`) and as the step wakes them (a sleeping pile
// touched by an awake body, a kinematic push). Islands are built over the awake bodies and what
// touches them: Bullet's island manager and solver are handed a view of the world holding only those
// bodies and their contacts, so sleeping, waking and solving follow Bullet's own rules. Resting
// bodies sleep with no velocity (the step zeroes it, as Sleep does, and whatever gives them one wakes
// them), so leaving them out of the motion and activation loops changes nothing.
//
// Kinematic bodies are kept in a list of their own for the saving of their poses (push velocities).

#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

namespace engine::physics_detail {

class PairCache;
class SplitBroadphase;

class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    DynamicsWorld(btCollisionDispatcher* dispatcher, SplitBroadphase* broadphase, btConstraintSolver* solver,
                  btCollisionConfiguration* config);
    ~DynamicsWorld() override;

    void addCollisionObject(btCollisionObject* object, int group, int mask) override;
    void addRigidBody(btRigidBody* body) override;
    void addRigidBody(btRigidBody* body, int group, int mask) override;
    void removeRigidBody(btRigidBody* body) override;
    void removeCollisionObject(btCollisionObject* object) override;
    int stepSimulation(btScalar timeStep, int maxSubSteps = 1,
                       btScalar fixedTimeStep = btScalar(1) / btScalar(60)) override;

    // Lists an object that was woken (or set never to sleep) for the next step. Every change that
    // makes an object of this world active outside the step must be followed by this.
    void Wake(btCollisionObject& object);
    // How many objects the next step visits (the awake list, before it drops what fell asleep).
    int AwakeCount() const { return static_cast<int>(_awake.size()); }
    // Whether every active object of the world is in the awake list (a walk over all objects, for
    // tests).
    bool AwakeListComplete() const;
    // Whether the step visits only what is awake (the default) or, as Bullet's own step does,
    // everything: for comparing the two.
    void SetNarrowed(bool narrowed);
    bool Narrowed() const { return _narrowed; }

protected:
    void saveKinematicState(btScalar timeStep) override;
    void applyGravity() override;
    void predictUnconstraintMotion(btScalar timeStep) override;
    void createPredictiveContacts(btScalar timeStep) override;
    void performDiscreteCollisionDetection() override;
    void updateAabbs() override;
    void calculateSimulationIslands() override;
    void solveConstraints(btContactSolverInfo& solverInfo) override;
    void integrateTransforms(btScalar timeStep) override;
    void updateActivationState(btScalar timeStep) override;
    void synchronizeMotionStates() override;
    void clearForces() override;

private:
    struct IslandView;
    struct ManifoldView;
    struct SolverBatch;

    // A body's kinematic flag is set before it joins and never changed while it is in the world
    // (a body that turns kinematic is built anew).
    void Track(btRigidBody* body);
    // Notes an object that joined the world (and lists it if it is active).
    void Joined(btCollisionObject* object);
    // Drops an object that is about to leave the world from the lists; false when it is not at its
    // recorded place (Bullet then searches for it, and RelistPlaces must follow the removal).
    bool Leaving(btCollisionObject* object);
    void RelistPlaces();
    void Unlist(int worldIndex);
    // Takes a body out of the world, out of the list of non-static bodies by its recorded place
    // rather than by Bullet's search of the whole list (which makes taking a level of thousands
    // down quadratic).
    void TakeOut(btRigidBody* body);
    // A body's place in the list of non-static bodies, or -1.
    int PlaceOf(const btRigidBody* body) const;
    // Drops what fell asleep from the awake list and puts the rest in the world's order.
    void Refresh();
    // The awake non-static bodies, in the world's order.
    void ListAwakeBodies();
    // Whether `object` is marked in the current walk (and marks it).
    bool Mark(const btCollisionObject* object);
    bool Marked(const btCollisionObject* object) const;
    // Appends the pair places of `object` to `places`.
    void PairsOf(const btCollisionObject* object, std::vector<int>& places) const;
    static void SortUnique(std::vector<int>& places);

    PairCache* _pairs;
    bool _narrowed = true;
    std::vector<btRigidBody*> _kinematic;
    // The awake list and, by place in the world's object array, each object's place in it (or -1).
    std::vector<btCollisionObject*> _awake;
    std::vector<int> _awakePlace;
    // By place in the world's object array, each body's place in the list of non-static bodies.
    std::vector<int> _bodyPlace;
    std::vector<btRigidBody*> _awakeBodies;
    // Walk marks by place in the world's object array (a walk's stamp marks what it reached).
    std::vector<unsigned> _marks;
    unsigned _stamp = 0;
    // The bodies of this step's islands (the awake ones and all they touch), in the world's order.
    std::vector<btCollisionObject*> _involved;
    std::vector<int> _places;
    btAlignedObjectArray<btPersistentManifold*> _pairManifolds;
    btAlignedObjectArray<btTypedConstraint*> _sortedJoints;
    std::vector<btTypedConstraint*> _constraints;
    std::unique_ptr<IslandView> _islandView;
    std::unique_ptr<ManifoldView> _manifoldView;
    std::unique_ptr<SolverBatch> _batch;
};

// The physics world's own Bullet world is always one of these.
inline DynamicsWorld& DynamicsOf(btDiscreteDynamicsWorld* world) {
    return static_cast<DynamicsWorld&>(*world);
}

// Wakes `object` of the physics world's Bullet world as Bullet's activate(true) does, and lists it
// for the next step.
inline void Activate(btDiscreteDynamicsWorld& world, btCollisionObject& object) {
    object.activate(true);
    DynamicsOf(&world).Wake(object);
}

}  // namespace engine::physics_detail
