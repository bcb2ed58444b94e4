#pragma once
// Plays animation states on a humanoid rig, in layers, and runs the per-layer IK pass.
//
// States are addressed by full path ("Base Layer.Idle"), short name ("Idle") or hash. Play and
// CrossFade requests take effect at the next evaluation, which the animation system runs every
// frame after LateUpdate; Update(0) evaluates at once without advancing time. After a layer with
// an IK pass has been posed, every component on the animator's object gets OnAnimatorIK(layer);
// the goals, hints and look-at set there are solved on the rig straight after. Goal weights are
// cleared before each IK pass, so a component that stops setting a goal stops moving the limb.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/HumanBodyBones.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class Transform;

struct AnimatorStateInfo {
    int fullPathHash = 0;
    int shortNameHash = 0;
    // Seconds played divided by the state's length: the integer part counts completed loops.
    float normalizedTime = 0;
    float length = 0;
    float speed = 1;
    bool loop = false;

    // True for the state's full path ("Base Layer.Idle") or its short name ("Idle").
    bool IsName(std::string_view name) const;
};

struct AnimatorTransitionInfo {
    int fullPathHash = 0;  // the destination state
    // Progress of the cross-fade in [0, 1]: the destination's weight in the blended pose.
    float normalizedTime = 0;
    float duration = 0;  // seconds
};

class Animator : public Component {
public:
    Animator();
    ~Animator() override;

    // The hash used for state names; stable across runs.
    static int StringToHash(std::string_view name);

    // Layers: layer 0 is "Base Layer" with weight 1. A higher layer overrides the layers below it
    // by its weight.
    int AddLayer(std::string name, float weight = 1.0f, bool ikPass = false);
    int LayerCount() const { return static_cast<int>(_layers.size()); }
    const std::string& GetLayerName(int layer) const;
    int GetLayerIndex(std::string_view name) const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);
    bool IKPass(int layer) const;
    void SetIKPass(int layer, bool enabled);

    // Adds a state to a layer; a null clip makes a state that holds the rest pose (length 1 s).
    // The first state added to a layer is its default state, entered at the first evaluation.
    void AddState(int layer, std::string name, std::shared_ptr<const AnimationClip> clip, float speed = 1.0f);
    bool HasState(int layer, int stateHash) const;

    // Switches at once. With normalizedTime omitted, a state already playing keeps its time and
    // any other starts from the beginning. A layer of -1 means the first layer holding the state.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = kKeepTime);
    void Play(int stateHash, int layer = -1, float normalizedTime = kKeepTime);
    // Blends from the current pose to the state over normalizedTransitionDuration times the
    // current state's length. Fading to the state already playing (or already faded to) does
    // nothing unless a time offset is given.
    void CrossFade(std::string_view stateName, float normalizedTransitionDuration, int layer = -1,
                   float normalizedTimeOffset = kKeepTime);
    void CrossFade(int stateHash, float normalizedTransitionDuration, int layer = -1,
                   float normalizedTimeOffset = kKeepTime);
    void CrossFadeInFixedTime(std::string_view stateName, float transitionSeconds, int layer = -1,
                              float normalizedTimeOffset = kKeepTime);

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // The destination of the running cross-fade, or an empty info when none runs.
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;
    AnimatorTransitionInfo GetAnimatorTransitionInfo(int layer) const;

    float Speed() const { return _speed; }
    void SetSpeed(float speed) { _speed = speed; }

    // Advances every layer by deltaSeconds times Speed, poses the rig and runs the IK passes.
    void Update(float deltaSeconds);
    // The per-frame hook stays the component's own (the animation system calls the one above).
    using Component::Update;

    // The rig: found on this object when first needed, or set here.
    HumanoidRig* Rig() const;
    void SetRig(HumanoidRig* rig) { _rig = rig; }
    bool IsHuman() const;
    Transform* GetBoneTransform(HumanBodyBones bone) const;
    // Writes a bone's local rotation; meant for OnAnimatorIK, before the limbs are solved.
    void SetBoneLocalRotation(HumanBodyBones bone, const glm::quat& rotation);

    // IK goals (world space). Weights are clamped to [0, 1].
    void SetIKPosition(AvatarIKGoal goal, const glm::vec3& position);
    glm::vec3 GetIKPosition(AvatarIKGoal goal) const;
    void SetIKRotation(AvatarIKGoal goal, const glm::quat& rotation);
    glm::quat GetIKRotation(AvatarIKGoal goal) const;
    void SetIKPositionWeight(AvatarIKGoal goal, float weight);
    float GetIKPositionWeight(AvatarIKGoal goal) const;
    void SetIKRotationWeight(AvatarIKGoal goal, float weight);
    float GetIKRotationWeight(AvatarIKGoal goal) const;
    void SetIKHintPosition(AvatarIKHint hint, const glm::vec3& position);
    glm::vec3 GetIKHintPosition(AvatarIKHint hint) const;
    void SetIKHintPositionWeight(AvatarIKHint hint, float weight);
    float GetIKHintPositionWeight(AvatarIKHint hint) const;
    // Look-at: overall weight, then how much the body, head and eyes turn; clamp 0 lets the head
    // turn all the way round, 1 keeps it facing the body's forward (0.5 allows 90 degrees).
    void SetLookAtWeight(float weight, float bodyWeight = 0.0f, float headWeight = 1.0f,
                         float eyesWeight = 0.0f, float clampWeight = 0.5f);
    void SetLookAtPosition(const glm::vec3& position);

    // The blended pose of the last evaluation, before IK.
    const HumanPose& LastPose() const { return _lastPose; }

    static constexpr float kKeepTime = -1e30f;

    void OnEnable() override;
    void OnDisable() override;

private:
    struct State {
        std::string name;
        std::string fullPath;
        int nameHash = 0;
        int fullPathHash = 0;
        std::shared_ptr<const AnimationClip> clip;
        float speed = 1;
        float Length() const { return clip ? clip->Length() : 1.0f; }
        bool Loop() const { return clip ? clip->IsLooping() : false; }
    };
    struct Request {
        enum class Kind { None, Play, CrossFade } kind = Kind::None;
        int state = -1;
        float timeOffset = kKeepTime;   // normalised
        float durationSeconds = 0;      // cross-fades in fixed time
        float normalizedDuration = -1;  // cross-fades by the current state's length
    };
    struct Layer {
        std::string name;
        float weight = 1;
        bool ikPass = false;
        std::vector<State> states;
        int current = -1;
        float currentTime = 0;  // seconds
        int next = -1;
        float nextTime = 0;
        float fadeDuration = 0;
        float fadeElapsed = 0;
        bool fromSnapshot = false;  // the fade blends from a frozen pose (an interrupted fade)
        HumanPose snapshot;
        HumanPose lastPose;
        Request pending;
    };
    struct Goal {
        glm::vec3 position{0};
        glm::quat rotation{1, 0, 0, 0};
        float positionWeight = 0;
        float rotationWeight = 0;
    };
    struct Hint {
        glm::vec3 position{0};
        float weight = 0;
    };
    struct LookAt {
        glm::vec3 position{0};
        float weight = 0, body = 0, head = 1, eyes = 0, clamp = 0.5f;
    };

    int ResolveLayer(int stateHash, int layer) const;
    int FindState(const Layer& layer, int hash) const;
    void Enqueue(int stateHash, int layer, Request request);
    void ApplyPending(Layer& layer);
    void Advance(Layer& layer, float dt);
    HumanPose EvaluateLayer(Layer& layer) const;
    AnimatorStateInfo InfoFor(const Layer& layer, int state, float time) const;
    void RunIKPass(int layer);
    void ResetGoals();
    void SolveIK();
    bool ValidLayer(int layer) const { return layer >= 0 && layer < static_cast<int>(_layers.size()); }

    std::vector<Layer> _layers;
    float _speed = 1;
    mutable Ref<HumanoidRig> _rig;
    HumanPose _lastPose;
    std::array<Goal, kIKGoalCount> _goals{};
    std::array<Hint, kIKGoalCount> _hints{};
    LookAt _lookAt;
    std::vector<Component*> _callbackScratch;
};

}  // namespace engine
