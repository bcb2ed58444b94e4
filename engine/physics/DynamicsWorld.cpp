#include "engine/physics/DynamicsWorld.h"

#include <algorithm>

namespace engine::physics_detail {

void DynamicsWorld::addRigidBody(btRigidBody* body) {
    btDiscreteDynamicsWorld::addRigidBody(body);
    Track(body);
}

void DynamicsWorld::addRigidBody(btRigidBody* body, int group, int mask) {
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    Track(body);
}

void DynamicsWorld::removeRigidBody(btRigidBody* body) {
    std::erase(_kinematic, body);
    btDiscreteDynamicsWorld::removeRigidBody(body);
}

int DynamicsWorld::PlaceOfLast(const btRigidBody* body) const {
    const int count = m_nonStaticRigidBodies.size();
    return count > 0 && m_nonStaticRigidBodies[count - 1] == body ? count - 1 : -1;
}

btRigidBody* DynamicsWorld::RemoveAt(btRigidBody* body, int place) {
    if (place < 0 || place >= m_nonStaticRigidBodies.size() || m_nonStaticRigidBodies[place] != body) {
        removeRigidBody(body);
        return nullptr;
    }
    std::erase(_kinematic, body);
    const int last = m_nonStaticRigidBodies.size() - 1;
    btRigidBody* moved = nullptr;
    if (place != last) {
        m_nonStaticRigidBodies.swap(place, last);
        moved = m_nonStaticRigidBodies[place];
    }
    m_nonStaticRigidBodies.pop_back();
    btCollisionWorld::removeCollisionObject(body);
    return moved;
}

void DynamicsWorld::saveKinematicState(btScalar timeStep) {
    for (btRigidBody* body : _kinematic)
        if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
            body->saveKinematicState(timeStep);
}

void DynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject() || !body->isActive())
            continue;
        body->applyDamping(timeStep);
        body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
}

void DynamicsWorld::Track(btRigidBody* body) {
    if (body->isKinematicObject())
        _kinematic.push_back(body);
}

}  // namespace engine::physics_detail
