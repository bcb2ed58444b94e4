#pragma once
// An active ragdoll: a physical body per muscle (rigid body, collider and a joint to the parent
// muscle) that follows the animated pose of its bone. Each muscle's weight in [0, 1] scales how
// hard it pulls its body towards the animated pose (rotation relative to its parent, and, by its
// pin weight, world position); 0 leaves the body limp. Muscles belong to groups, so arms or hands
// can be switched together. The mapping weight in [0, 1] chooses what the character shows: the
// animated pose at 0, the physical pose at 1, a blend in between.
//
// Muscles are driven at the start of every physics step; the animated pose is read, and the
// shown pose written, after the animators each frame. The bodies simulate in world space, so the
// ragdoll's own object (their parent) must stay put while they move.

#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/HumanBodyBones.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/event/Event.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

class HumanoidRig;
class Transform;

enum class MuscleGroup { Hips = 0, Spine, Head, Arm, Hand, Leg, Foot, Prop };

struct Muscle {
    std::string name;
    MuscleGroup group = MuscleGroup::Prop;
    Ref<Transform> target;         // the animated bone
    Ref<Rigidbody> rigidbody;      // the physical body
    Ref<ConfigurableJoint> joint;  // its joint to the parent muscle (none for the root)
    int parent = -1;               // index of the parent muscle, -1 for the root
    float weight = 1.0f;           // [0, 1]
    float pinWeight = 1.0f;        // [0, 1], scaled by weight
    // The animated pose read at the last evaluation.
    glm::vec3 targetPosition{0};
    glm::quat targetRotation{1, 0, 0, 0};
    glm::vec3 targetVelocity{0};
    glm::vec3 targetAngularVelocity{0};
    bool hasTarget = false;
};

struct RagdollSettings {
    float muscleSpring = 600.0f;  // per second squared, per radian
    float muscleDamper = 45.0f;   // per second
    float pinSpring = 150.0f;
    float pinDamper = 20.0f;
    float angularLimit = 80.0f;  // degrees, each way about each axis of a built joint
};

class ActiveRagdoll : public Component, public PoseModifier {
public:
    // Builds one muscle per main bone of the rig (hips, spine, chest, head, arms with hands, legs
    // with feet) as objects under `parent` (the scene root when null), placed on the bones' current
    // pose, and returns the ragdoll component on their container object.
    static ActiveRagdoll* Build(HumanoidRig& rig, Transform* parent = nullptr,
                                const RagdollSettings& settings = {});

    // Adds a muscle made elsewhere; parents must be added before their children.
    int AddMuscle(std::string name, MuscleGroup group, Transform* target, Rigidbody* body,
                  ConfigurableJoint* joint, int parentMuscle);
    int MuscleCount() const { return static_cast<int>(_muscles.size()); }
    const std::vector<Muscle>& Muscles() const { return _muscles; }
    const Muscle& GetMuscle(int index) const { return _muscles.at(static_cast<std::size_t>(index)); }
    // The muscle that moves this bone, or -1.
    int FindMuscle(const Transform* target) const;
    std::vector<int> MusclesOf(MuscleGroup group) const;

    float MuscleWeight(int index) const;
    void SetMuscleWeight(int index, float weight);
    void SetMuscleWeights(MuscleGroup group, float weight);
    void SetAllMuscleWeights(float weight);
    float PinWeight(int index) const;
    void SetPinWeight(int index, float weight);

    float MappingWeight() const { return _mappingWeight; }
    void SetMappingWeight(float weight);

    const RagdollSettings& Settings() const { return _settings; }
    void SetSettings(const RagdollSettings& settings) { _settings = settings; }

    int PoseOrder() const override { return AnimationSystem::kRagdollOrder; }
    void ModifyPose(float deltaSeconds) override;

    void OnEnable() override;
    void OnDisable() override;

private:
    void DriveMuscles(float stepSeconds);
    void ReadTargets(float deltaSeconds);
    void MapPose();
    void BuildSubtrees();

    std::vector<Muscle> _muscles;
    RagdollSettings _settings;
    float _mappingWeight = 0.0f;
    EventToken _stepToken;
    std::vector<std::vector<int>> _subtrees;  // per muscle: itself and every muscle below it
};

}  // namespace engine
