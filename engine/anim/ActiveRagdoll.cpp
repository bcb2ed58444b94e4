/*
 * Keeps a chain of physics bodies following an animated skeleton and blends the result back onto
 * it. Build makes one capsule body per bone found, joined to its parent's body. ModifyPose first
 * records the animated pose as targets and then writes the physical pose over the bones, while
 * DriveMuscles runs at the start of each physics step and pushes the bodies towards the recorded
 * targets. The muscle list is shared by all of this and holds parents before children, an order
 * that both the mapping and the subtree pass rely on.
 */
#include "engine/anim/ActiveRagdoll.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/HumanoidRig.h"
#include "engine/anim/PoseMatching.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

namespace engine {

namespace {

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// The body's own rotational inertia about its centre, as mass times a squared radius (the
// largest principal moment, so the muscle never underestimates what it turns).
float OwnInertiaRadiusSquared(const Rigidbody& body) {
    // Without a Bullet body or a mass the result is zero, and the caller then counts the body as a
    // point mass. Otherwise a largest moment of 0.02 on 2 kg gives 0.01.
    const btRigidBody* bullet = body.BulletBody();
    if (!bullet || body.Mass() <= 0)
        return 0.0f;
    const btVector3 inertia = bullet->getLocalInertia();
    return std::max({inertia.x(), inertia.y(), inertia.z()}) / body.Mass();
}

// One row per body. Lengths are not stored here; they come from the rig's own bone positions, so
// the same table fits differently sized characters.
struct MuscleLayout {
    HumanBodyBones bone;
    HumanBodyBones parent;  // LastBone for the root
    HumanBodyBones next;    // the bone the segment reaches to, LastBone for an end bone
    MuscleGroup group;
    float mass;
    float radius;
};

constexpr HumanBodyBones kNone = HumanBodyBones::LastBone;

// A row must come after the row of its parent, because Build looks up the parent's muscle index as
// it goes. The masses add up to 65 with all bones present.
constexpr MuscleLayout kMuscleLayout[] = {
    {HumanBodyBones::Hips, kNone, HumanBodyBones::Spine, MuscleGroup::Hips, 10.0f, 0.12f},
    {HumanBodyBones::Spine, HumanBodyBones::Hips, HumanBodyBones::Chest, MuscleGroup::Spine, 8.0f, 0.11f},
    {HumanBodyBones::Chest, HumanBodyBones::Spine, HumanBodyBones::Neck, MuscleGroup::Spine, 10.0f, 0.12f},
    {HumanBodyBones::Head, HumanBodyBones::Chest, kNone, MuscleGroup::Head, 5.0f, 0.1f},
    {HumanBodyBones::LeftUpperArm, HumanBodyBones::Chest, HumanBodyBones::LeftLowerArm, MuscleGroup::Arm,
     2.0f, 0.05f},
    {HumanBodyBones::LeftLowerArm, HumanBodyBones::LeftUpperArm, HumanBodyBones::LeftHand, MuscleGroup::Arm,
     1.5f, 0.045f},
    {HumanBodyBones::LeftHand, HumanBodyBones::LeftLowerArm, kNone, MuscleGroup::Hand, 0.5f, 0.045f},
    {HumanBodyBones::RightUpperArm, HumanBodyBones::Chest, HumanBodyBones::RightLowerArm, MuscleGroup::Arm,
     2.0f, 0.05f},
    {HumanBodyBones::RightLowerArm, HumanBodyBones::RightUpperArm, HumanBodyBones::RightHand,
     MuscleGroup::Arm, 1.5f, 0.045f},
    {HumanBodyBones::RightHand, HumanBodyBones::RightLowerArm, kNone, MuscleGroup::Hand, 0.5f, 0.045f},
    {HumanBodyBones::LeftUpperLeg, HumanBodyBones::Hips, HumanBodyBones::LeftLowerLeg, MuscleGroup::Leg, 7.0f,
     0.07f},
    {HumanBodyBones::LeftLowerLeg, HumanBodyBones::LeftUpperLeg, HumanBodyBones::LeftFoot, MuscleGroup::Leg,
     4.0f, 0.06f},
    {HumanBodyBones::LeftFoot, HumanBodyBones::LeftLowerLeg, kNone, MuscleGroup::Foot, 1.0f, 0.05f},
    {HumanBodyBones::RightUpperLeg, HumanBodyBones::Hips, HumanBodyBones::RightLowerLeg, MuscleGroup::Leg,
     7.0f, 0.07f},
    {HumanBodyBones::RightLowerLeg, HumanBodyBones::RightUpperLeg, HumanBodyBones::RightFoot,
     MuscleGroup::Leg, 4.0f, 0.06f},
    {HumanBodyBones::RightFoot, HumanBodyBones::RightLowerLeg, kNone, MuscleGroup::Foot, 1.0f, 0.05f},
};

// The segment a bone's body covers, in the bone's local space: up to the next bone, or on along
// the parent's direction for an end bone.
glm::vec3 SegmentOf(const HumanoidRig& rig, const MuscleLayout& layout) {
    // The bone itself must exist, which Build checks first. A missing next bone falls through to
    // the parent's direction, with a length of three radii: 0.135 for a hand of radius 0.045.
    Transform* bone = rig.GetBone(layout.bone);
    if (layout.next != kNone) {
        if (Transform* next = rig.GetBone(layout.next))
            return bone->InverseTransformPoint(next->Position());
    }
    if (layout.parent != kNone) {
        if (Transform* parent = rig.GetBone(layout.parent)) {
            const glm::vec3 along = bone->Position() - parent->Position();
            // Bones at the same place give no direction, and normalising a zero vector would
            // produce NaN, so the fixed segment below is used.
            if (glm::length(along) > 1e-5f)
                return bone->InverseTransformDirection(glm::normalize(along)) * (layout.radius * 3.0f);
        }
    }
    return glm::vec3(0, layout.radius * 2.0f, 0);
}

}  // namespace

// Bones the rig lacks are skipped. A bone whose parent was skipped gets parent -1 and no joint, so
// it is treated as another root: without a Chest, the head and both upper arms would hang free.
ActiveRagdoll* ActiveRagdoll::Build(HumanoidRig& rig, Transform* parent, const RagdollSettings& settings) {
    World& world = rig.GetWorld();
    GameObject* container = world.CreateGameObject(rig.GetGameObject()->Name() + " Ragdoll", parent);
    auto* ragdoll = container->AddComponent<ActiveRagdoll>();
    ragdoll->_settings = settings;
    // Maps a bone to its muscle index, with -1 for bones that have no muscle.
    std::vector<int> muscleOfBone(kHumanBoneCount, -1);
    for (const MuscleLayout& layout : kMuscleLayout) {
        Transform* bone = rig.GetBone(layout.bone);
        if (!bone)
            continue;
        GameObject* go =
            world.CreateGameObject(std::string(HumanBoneName(layout.bone)), container->GetTransform());
        // The body starts exactly on its bone, which also makes the segment, measured in the
        // bone's local space, usable as the collider's local offset.
        go->GetTransform()->SetPositionAndRotation(bone->Position(), bone->Rotation());
        go->SetLayer(rig.GetGameObject()->Layer());

        const glm::vec3 segment = SegmentOf(rig, layout);
        const glm::vec3 magnitude = glm::abs(segment);
        // A capsule can only lie along a local axis, so the segment's largest component picks it:
        // (0.02, 0.3, 0.05) gives 1, the y axis. Ties prefer x, then y.
        const int axis = magnitude.x >= magnitude.y && magnitude.x >= magnitude.z
                             ? 0
                             : (magnitude.y >= magnitude.z ? 1 : 2);
        auto* collider = go->AddComponent<CapsuleCollider>();
        collider->SetDirection(axis);
        collider->SetRadius(layout.radius);
        // Never shorter than two radii, the height at which a capsule is just a sphere.
        collider->SetHeight(std::max(glm::length(segment), layout.radius * 2.0f));
        // The segment starts at the bone's origin, so its midpoint is half of it.
        collider->SetCenter(segment * 0.5f);

        auto* body = go->AddComponent<Rigidbody>();
        body->SetMass(layout.mass);
        body->SetAngularDrag(0.5f);
        body->SetMaxAngularVelocity(40.0f);

        int parentMuscle = layout.parent != kNone ? muscleOfBone[static_cast<int>(layout.parent)] : -1;
        ConfigurableJoint* joint = nullptr;
        if (parentMuscle >= 0) {
            joint = go->AddComponent<ConfigurableJoint>();
            joint->SetConnectedBody(ragdoll->_muscles[parentMuscle].rigidbody.Get());
            joint->SetAngularXMotion(ConfigurableJointMotion::Limited);
            joint->SetAngularYMotion(ConfigurableJointMotion::Limited);
            joint->SetAngularZMotion(ConfigurableJointMotion::Limited);
            joint->SetLowAngularXLimit({-settings.angularLimit});
            joint->SetHighAngularXLimit({settings.angularLimit});
            joint->SetAngularYLimit({settings.angularLimit});
            joint->SetAngularZLimit({settings.angularLimit});
        }
        muscleOfBone[static_cast<int>(layout.bone)] = ragdoll->AddMuscle(
            std::string(HumanBoneName(layout.bone)), layout.group, bone, body, joint, parentMuscle);
    }
    return ragdoll;
}

int ActiveRagdoll::AddMuscle(std::string name, MuscleGroup group, Transform* target, Rigidbody* body,
                             ConfigurableJoint* joint, int parentMuscle) {
    // The new muscle's index will be MuscleCount(), so a valid parent is always smaller. A parent
    // that is not there yet is logged and the muscle becomes a root, which keeps the parents-first
    // order intact.
    if (parentMuscle >= MuscleCount()) {
        Log::Error("ActiveRagdoll: muscle " + name + " names a parent that has not been added");
        parentMuscle = -1;
    }
    Muscle muscle;
    muscle.name = std::move(name);
    muscle.group = group;
    muscle.target = target;
    muscle.rigidbody = body;
    muscle.joint = joint;
    muscle.parent = parentMuscle;
    _muscles.push_back(std::move(muscle));
    // The cached subtrees no longer match the list; DriveMuscles sees the differing size and
    // rebuilds them.
    _subtrees.clear();
    return MuscleCount() - 1;
}

// Returns the first match in list order, or -1 when no muscle follows this transform.
int ActiveRagdoll::FindMuscle(const Transform* target) const {
    for (int i = 0; i < MuscleCount(); ++i)
        if (_muscles[i].target.Get() == target)
            return i;
    return -1;
}

std::vector<int> ActiveRagdoll::MusclesOf(MuscleGroup group) const {
    std::vector<int> out;
    for (int i = 0; i < MuscleCount(); ++i)
        if (_muscles[i].group == group)
            out.push_back(i);
    return out;
}

float ActiveRagdoll::MuscleWeight(int index) const {
    // An index out of range reads as 0, and the setters ignore it, so the -1 from FindMuscle can
    // be passed straight in.
    return index >= 0 && index < MuscleCount() ? _muscles[index].weight : 0.0f;
}

void ActiveRagdoll::SetMuscleWeight(int index, float weight) {
    if (index >= 0 && index < MuscleCount())
        _muscles[index].weight = Clamp01(weight);
}

void ActiveRagdoll::SetMuscleWeights(MuscleGroup group, float weight) {
    for (Muscle& m : _muscles)
        if (m.group == group)
            m.weight = Clamp01(weight);
}

void ActiveRagdoll::SetAllMuscleWeights(float weight) {
    for (Muscle& m : _muscles)
        m.weight = Clamp01(weight);
}

float ActiveRagdoll::PinWeight(int index) const {
    return index >= 0 && index < MuscleCount() ? _muscles[index].pinWeight : 0.0f;
}

void ActiveRagdoll::SetPinWeight(int index, float weight) {
    if (index >= 0 && index < MuscleCount())
        _muscles[index].pinWeight = Clamp01(weight);
}

void ActiveRagdoll::SetMappingWeight(float weight) {
    _mappingWeight = Clamp01(weight);
}

// Must see the animated pose before MapPose overwrites it. Velocities are differences between two
// readings: 0.1 units in 0.02 s is 5 units per second. A muscle whose target is gone keeps its
// last recorded pose.
void ActiveRagdoll::ReadTargets(float deltaSeconds) {
    for (Muscle& m : _muscles) {
        Transform* target = m.target.Get();
        if (!target)
            continue;
        const glm::vec3 position = target->Position();
        const glm::quat rotation = target->Rotation();
        // The first reading has nothing to compare with and starts at zero velocity. A later call
        // with zero time keeps the previous velocities and avoids a division by zero.
        if (m.hasTarget && deltaSeconds > 0) {
            m.targetVelocity = (position - m.targetPosition) / deltaSeconds;
            m.targetAngularVelocity =
                PoseMatching::AngularVelocityBetween(m.targetRotation, rotation, deltaSeconds);
        } else if (!m.hasTarget) {
            m.targetVelocity = glm::vec3(0);
            m.targetAngularVelocity = glm::vec3(0);
        }
        m.targetPosition = position;
        m.targetRotation = rotation;
        m.hasTarget = true;
    }
}

void ActiveRagdoll::MapPose() {
    if (_mappingWeight <= 0)
        return;
    // Parents come first, so each bone is placed after the bones above it have moved.
    for (const Muscle& m : _muscles) {
        Transform* target = m.target.Get();
        Rigidbody* body = m.rigidbody.Get();
        if (!target || !body)
            continue;
        const Transform* physical = body->GetTransform();
        // Blends from the recorded rotation, not the bone's current one, which has already changed
        // if a bone above it was moved in this loop.
        target->SetRotation(
            PoseMatching::MapRotation(m.targetRotation, physical->Rotation(), _mappingWeight));
        // Only the root moves freely; the others hang on their parents, so their rotations place them.
        if (m.parent < 0)
            target->SetPosition(
                PoseMatching::MapPosition(m.targetPosition, physical->Position(), _mappingWeight));
    }
}

// The order matters: mapping first would record the physical pose as the target, and the muscles
// would chase themselves.
void ActiveRagdoll::ModifyPose(float deltaSeconds) {
    ReadTargets(deltaSeconds);
    MapPose();
}

void ActiveRagdoll::BuildSubtrees() {
    // Each muscle turns everything hanging below it. Children come after their parents, so one
    // backwards pass gathers the subtrees.
    const std::size_t count = _muscles.size();
    _subtrees.assign(count, {});
    // By the time a muscle is reached, all its children have already added their lists to it. A
    // full left arm (4, 5, 6) ends up as {6, 5, 4}; a muscle's own index is always last in its
    // list.
    for (std::size_t i = count; i-- > 0;) {
        _subtrees[i].push_back(static_cast<int>(i));
        const int parent = _muscles[i].parent;
        if (parent >= 0)
            _subtrees[parent].insert(_subtrees[parent].end(), _subtrees[i].begin(), _subtrees[i].end());
    }
}

// Runs once per physics step, so it may run several times or not at all between two pose readings,
// and works only from the recorded targets.
void ActiveRagdoll::DriveMuscles(float stepSeconds) {
    const std::size_t count = _muscles.size();
    const glm::vec3 gravity = GetWorld().Service<PhysicsWorld>().Gravity();
    if (_subtrees.size() != count)
        BuildSubtrees();
    const auto& below = _subtrees;
    for (std::size_t i = 0; i < count; ++i) {
        const Muscle& m = _muscles[i];
        Rigidbody* body = m.rigidbody.Get();
        // A muscle with no recorded target yet, no weight or a kinematic body is left alone, and
        // its pin is skipped too.
        if (!body || !m.hasTarget || m.weight <= 0 || body->IsKinematic())
            continue;
        Rigidbody* parentBody = m.parent >= 0 ? _muscles[m.parent].rigidbody.Get() : nullptr;
        // Jointed bodies turn about their joint's anchor in world space; a root turns about its
        // own position.
        const glm::vec3 pivot =
            m.joint ? body->GetTransform()->TransformPoint(m.joint->Anchor()) : body->Position();

        glm::quat wanted = m.targetRotation;
        glm::vec3 reference = m.targetAngularVelocity;
        // A child aims relative to its parent's body as it really is, and damps against that
        // body's spin, so a toppled character still holds its pose. Without a parent body the
        // target is the animated rotation in the world.
        if (parentBody) {
            wanted = PoseMatching::RelativeTarget(parentBody->Rotation(), _muscles[m.parent].targetRotation,
                                                  m.targetRotation);
            reference = parentBody->AngularVelocity();
        }
        glm::vec3 acceleration = PoseMatching::MuscleAcceleration(
            body->Rotation(), wanted, body->AngularVelocity(), reference, _settings.muscleSpring,
            _settings.muscleDamper, m.weight, stepSeconds);
        // A jointed muscle also carries the weight of what hangs below it.
        if (parentBody) {
            float inertia = 0;
            glm::vec3 load(0);
            for (int j : below[i]) {
                Rigidbody* b = _muscles[j].rigidbody.Get();
                if (!b || b->IsKinematic())
                    continue;
                const glm::vec3 offset = b->Position() - pivot;
                // Parallel axis rule: a 0.5 kg hand 0.4 from the pivot with a squared radius of
                // 0.01 adds 0.5 * (0.16 + 0.01) = 0.085.
                inertia += b->Mass() * (glm::dot(offset, offset) + OwnInertiaRadiusSquared(*b));
                if (b->UseGravity())
                    load += PoseMatching::GravityMoment(pivot, b->Position(), b->Mass(), gravity);
            }
            // Moment over inertia is the angular acceleration gravity causes; subtracting it holds
            // the limb up. Scaling by weight lets a weak muscle sag, and the threshold avoids
            // dividing by almost nothing.
            if (inertia > 1e-6f)
                acceleration -= m.weight * load / inertia;
        }
        // Turn the whole subtree about the joint as one piece, so the joints below are not strained.
        for (int j : below[i]) {
            Rigidbody* b = _muscles[j].rigidbody.Get();
            if (!b || b->IsKinematic())
                continue;
            b->AddTorque(acceleration, ForceMode::Acceleration);
            // A body away from the pivot must also move sideways to turn with the rest: 10 about z
            // at an offset of 0.3 along x gives 3 along y. Acceleration mode makes this
            // independent of mass. Contributions add up, so a hand receives those of every driven
            // muscle above it.
            b->AddForce(glm::cross(acceleration, b->Position() - pivot), ForceMode::Acceleration);
        }

        // Both weights must be above zero for a pin: 0.5 and 0.5 pull at 0.25. It acts on this
        // muscle's own body alone, not on the subtree.
        const float pin = m.weight * m.pinWeight;
        if (pin > 0)
            body->AddForce(PoseMatching::PinAcceleration(body->Position(), m.targetPosition, body->Velocity(),
                                                         m.targetVelocity, _settings.pinSpring,
                                                         _settings.pinDamper, pin),
                           ForceMode::Acceleration);
    }
}

void ActiveRagdoll::OnEnable() {
    GetWorld().Service<AnimationSystem>().Add(this);
    // The callback holds a Ref and checks it, so a step that arrives after the component is gone
    // does nothing.
    Ref<ActiveRagdoll> self(this);
    _stepToken = GetWorld().Service<PhysicsWorld>().StepStarting.Add([self](float seconds) {
        if (ActiveRagdoll* ragdoll = self.Get())
            ragdoll->DriveMuscles(seconds);
    });
}

void ActiveRagdoll::OnDisable() {
    // Looked up with a null check, since either service may be absent by the time the component is
    // disabled.
    if (auto* system = GetWorld().FindService<AnimationSystem>())
        system->Remove(this);
    if (auto* physics = GetWorld().FindService<PhysicsWorld>())
        physics->StepStarting.Remove(_stepToken);
    _stepToken = {};
}

}  // namespace engine
