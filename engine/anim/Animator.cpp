// Index of this file (the animator; search for "[SECTION] <name>"):
//   Layers and states
//   Playing and cross-fading
//   The update: advancing and blending layers
//   State queries
//   Bones and inverse kinematics
//   Component hooks

#include "engine/anim/Animator.h"

#include <algorithm>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/anim/LimbIK.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

// The three joints of a limb, from the body outwards, as the two-bone solver takes them.
struct LimbBones {
    HumanBodyBones upper, mid, end;
};

// Indexed by the value of AvatarIKGoal, like _goals, so the rows must stay in the order of that
// enum.
constexpr LimbBones kLimbs[kIKGoalCount] = {
    {HumanBodyBones::LeftUpperLeg, HumanBodyBones::LeftLowerLeg, HumanBodyBones::LeftFoot},
    {HumanBodyBones::RightUpperLeg, HumanBodyBones::RightLowerLeg, HumanBodyBones::RightFoot},
    {HumanBodyBones::LeftUpperArm, HumanBodyBones::LeftLowerArm, HumanBodyBones::LeftHand},
    {HumanBodyBones::RightUpperArm, HumanBodyBones::RightLowerArm, HumanBodyBones::RightHand},
};

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

// Accepts the bare state name or the path with its layer, such as "Run" or "Base Layer.Run".
bool AnimatorStateInfo::IsName(std::string_view name) const {
    const int hash = Animator::StringToHash(name);
    return hash == fullPathHash || hash == shortNameHash;
}

// Layer 0 exists from the start and has its IK pass on.
Animator::Animator() {
    AddLayer("Base Layer", 1.0f, true);
}

Animator::~Animator() = default;

int Animator::StringToHash(std::string_view name) {
    // 32-bit FNV-1a.
    std::uint32_t hash = 2166136261u;
    // The cast to unsigned char gives non-ASCII bytes the same hash whether or not plain char is
    // signed. The final int may be negative, so a negative hash is not an error value.
    for (char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return static_cast<int>(hash);
}

// [SECTION] Layers and states
int Animator::AddLayer(std::string name, float weight, bool ikPass) {
    Layer layer;
    layer.name = std::move(name);
    // The first layer is forced to full weight, matching SetLayerWeight, which refuses to change
    // it.
    layer.weight = _layers.empty() ? 1.0f : Clamp01(weight);
    layer.ikPass = ikPass;
    _layers.push_back(std::move(layer));
    return static_cast<int>(_layers.size()) - 1;
}

const std::string& Animator::GetLayerName(int layer) const {
    // A static string, so the reference returned for an invalid index stays valid after the call.
    static const std::string empty;
    return ValidLayer(layer) ? _layers[layer].name : empty;
}

int Animator::GetLayerIndex(std::string_view name) const {
    for (std::size_t i = 0; i < _layers.size(); ++i)
        if (_layers[i].name == name)
            return static_cast<int>(i);
    return -1;
}

float Animator::GetLayerWeight(int layer) const {
    return ValidLayer(layer) ? _layers[layer].weight : 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight) {
    // The base layer always counts fully.
    if (ValidLayer(layer) && layer > 0)
        _layers[layer].weight = Clamp01(weight);
}

bool Animator::IKPass(int layer) const {
    return ValidLayer(layer) && _layers[layer].ikPass;
}

void Animator::SetIKPass(int layer, bool enabled) {
    if (ValidLayer(layer))
        _layers[layer].ikPass = enabled;
}

void Animator::AddState(int layer, std::string name, std::shared_ptr<const AnimationClip> clip, float speed) {
    if (!ValidLayer(layer)) {
        Log::Error("Animator: no layer " + std::to_string(layer) + " for state " + name);
        return;
    }
    State state;
    // The path has to be built before the name is moved into the state on the next line.
    state.fullPath = _layers[layer].name + "." + name;
    state.name = std::move(name);
    state.nameHash = StringToHash(state.name);
    state.fullPathHash = StringToHash(state.fullPath);
    // The clip may be null; EvaluateLayer then uses the rest pose for this state.
    state.clip = std::move(clip);
    state.speed = speed;
    _layers[layer].states.push_back(std::move(state));
}

// Matches either hash, and the state added first wins when two share a name.
int Animator::FindState(const Layer& layer, int hash) const {
    for (std::size_t i = 0; i < layer.states.size(); ++i)
        if (layer.states[i].fullPathHash == hash || layer.states[i].nameHash == hash)
            return static_cast<int>(i);
    return -1;
}

bool Animator::HasState(int layer, int stateHash) const {
    return ValidLayer(layer) && FindState(_layers[layer], stateHash) >= 0;
}

int Animator::ResolveLayer(int stateHash, int layer) const {
    // A given layer is the only one searched; a negative one searches all layers from the base up
    // and takes the first that has the state.
    if (layer >= 0)
        return HasState(layer, stateHash) ? layer : -1;
    for (std::size_t i = 0; i < _layers.size(); ++i)
        if (FindState(_layers[i], stateHash) >= 0)
            return static_cast<int>(i);
    return -1;
}

// [SECTION] Playing and cross-fading
void Animator::Enqueue(int stateHash, int layer, Request request) {
    const int resolved = ResolveLayer(stateHash, layer);
    if (resolved < 0) {
        Log::Warning("Animator.GotoState: State could not be found (hash " + std::to_string(stateHash) +
                     ", layer " + std::to_string(layer) + ")");
        return;
    }
    request.state = FindState(_layers[resolved], stateHash);
    // Only one request is held per layer, so the last one made before an update wins. Nothing
    // changes until ApplyPending runs, and state queries report the old state until then.
    _layers[resolved].pending = request;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    Play(StringToHash(stateName), layer, normalizedTime);
}

void Animator::Play(int stateHash, int layer, float normalizedTime) {
    Request request;
    request.kind = Request::Kind::Play;
    request.timeOffset = normalizedTime;
    Enqueue(stateHash, layer, request);
}

void Animator::CrossFade(std::string_view stateName, float normalizedTransitionDuration, int layer,
                         float normalizedTimeOffset) {
    CrossFade(StringToHash(stateName), normalizedTransitionDuration, layer, normalizedTimeOffset);
}

void Animator::CrossFade(int stateHash, float normalizedTransitionDuration, int layer,
                         float normalizedTimeOffset) {
    Request request;
    request.kind = Request::Kind::CrossFade;
    request.timeOffset = normalizedTimeOffset;
    // Kept at zero or above because ApplyPending takes a negative normalized duration to mean that
    // the length is given in seconds.
    request.normalizedDuration = std::max(normalizedTransitionDuration, 0.0f);
    Enqueue(stateHash, layer, request);
}

void Animator::CrossFadeInFixedTime(std::string_view stateName, float transitionSeconds, int layer,
                                    float normalizedTimeOffset) {
    // normalizedDuration is left at its default here, since ApplyPending reads durationSeconds
    // only when that value is negative.
    Request request;
    request.kind = Request::Kind::CrossFade;
    request.timeOffset = normalizedTimeOffset;
    request.durationSeconds = std::max(transitionSeconds, 0.0f);
    Enqueue(StringToHash(stateName), layer, request);
}

void Animator::ApplyPending(Layer& layer) {
    // The first state added starts by itself. After this, a layer with states has a valid current
    // index, which the cross-fade length below relies on.
    if (layer.current < 0 && !layer.states.empty()) {
        layer.current = 0;
        layer.currentTime = 0;
    }
    // Taken out and cleared at once, so a request acts a single time even if it is dropped below.
    Request request = layer.pending;
    layer.pending = Request{};
    if (request.kind == Request::Kind::None || request.state < 0)
        return;
    const State& target = layer.states[request.state];
    // An offset at or below kKeepTime means that the caller gave no start time. Otherwise it is a
    // fraction of the target's length: 0.5 in a 2-second state starts at 1 second.
    const bool keepTime = request.timeOffset <= kKeepTime;
    const float startTime = keepTime ? 0.0f : request.timeOffset * target.Length();

    float duration = 0;
    if (request.kind == Request::Kind::CrossFade) {
        // Fading to the state already being faded to, or already playing alone, does nothing, so
        // callers may repeat the same CrossFade each frame without restarting it. An explicit
        // start time does restart it.
        if (keepTime && (request.state == layer.next || (request.state == layer.current && layer.next < 0)))
            return;
        // A normalized duration is measured against the state being left: 0.25 from a 2-second
        // state fades for 0.5 seconds.
        duration = request.normalizedDuration >= 0
                       ? request.normalizedDuration * layer.states[layer.current].Length()
                       : request.durationSeconds;
    }
    // A fade of no length is treated as a jump. Playing the current state without a start time
    // lets it run on from where it is, but still cancels a fade in progress.
    if (request.kind == Request::Kind::Play || duration <= 0) {
        if (!(keepTime && request.state == layer.current))
            layer.currentTime = startTime;
        layer.current = request.state;
        layer.next = -1;
        layer.fromSnapshot = false;
        return;
    }
    if (layer.next >= 0 || request.state == layer.current) {
        // Interrupted fade (or a restart of the playing state): blend from the pose reached.
        layer.snapshot = layer.lastPose;
        layer.fromSnapshot = true;
        // The state that was fading in becomes the current one for timing and queries, while the
        // frozen snapshot supplies the pose until the new fade ends.
        if (layer.next >= 0) {
            layer.current = layer.next;
            layer.currentTime = layer.nextTime;
        }
    } else {
        layer.fromSnapshot = false;
    }
    // Advance runs right after this in the same update, so the first frame of the fade already has
    // a weight of dt / duration.
    layer.next = request.state;
    layer.nextTime = startTime;
    layer.fadeDuration = duration;
    layer.fadeElapsed = 0;
}

void Animator::Advance(Layer& layer, float dt) {
    if (layer.current < 0)
        return;
    // Times are in seconds and are not wrapped here; the clip wraps or clamps them when sampled.
    // The outgoing state keeps moving during a fade.
    layer.currentTime += dt * layer.states[layer.current].speed;
    if (layer.next < 0)
        return;
    layer.nextTime += dt * layer.states[layer.next].speed;
    layer.fadeElapsed += dt;
    // The incoming state takes over with the time it has reached, so the motion carries on without
    // a jump. Dropping the snapshot flag makes the layer sample its clip again.
    if (layer.fadeElapsed >= layer.fadeDuration) {
        layer.current = layer.next;
        layer.currentTime = layer.nextTime;
        layer.next = -1;
        layer.fromSnapshot = false;
    }
}

HumanPose Animator::EvaluateLayer(Layer& layer) const {
    auto sample = [&](int state, float time) {
        const State& s = layer.states[state];
        return s.clip ? s.clip->Sample(time) : HumanPose();
    };
    // After an interrupted fade the starting pose is the frozen snapshot, not a sample of the
    // current state.
    HumanPose pose = layer.fromSnapshot ? layer.snapshot : sample(layer.current, layer.currentTime);
    if (layer.next >= 0) {
        // The weight grows linearly: 0.1 seconds into a 0.4-second fade gives 0.25.
        const float w = layer.fadeDuration > 0 ? layer.fadeElapsed / layer.fadeDuration : 1.0f;
        pose = HumanPose::Blend(pose, sample(layer.next, layer.nextTime), w);
    }
    // Remembered so that ApplyPending can start from exactly this pose if the fade is interrupted.
    layer.lastPose = pose;
    return pose;
}

// [SECTION] The update: advancing and blending layers
void Animator::Update(float deltaSeconds) {
    // A negative frame time counts as zero. The animator's speed scales the fades as well as the
    // clips, since both advance by this dt.
    const float dt = std::max(deltaSeconds, 0.0f) * _speed;
    bool any = false;
    HumanPose pose;
    for (std::size_t i = 0; i < _layers.size(); ++i) {
        Layer& layer = _layers[i];
        ApplyPending(layer);
        Advance(layer, dt);
        // A layer without states adds nothing to the pose.
        if (layer.current < 0)
            continue;
        HumanPose layerPose = EvaluateLayer(layer);
        // The lowest layer with a state is taken in full. Later ones are blended over the result
        // by weight across the whole body, so at weight 1 a layer replaces the pose below it, and
        // its untracked bones go to their rest rotation.
        if (!any) {
            pose = layerPose;
            any = true;
        } else {
            pose = HumanPose::Blend(pose, layerPose, layer.weight);
        }
    }
    // Checked only after the layers have advanced, so states and fades keep running while there is
    // no rig to pose.
    HumanoidRig* rig = Rig();
    if (!any || !rig)
        return;
    _lastPose = pose;
    pose.ApplyTo(*rig);
    // IK comes after the pose is applied, because the goals start from the animated limbs. The
    // loop goes by index and holds no reference to a layer, as a callback may add one and move the
    // vector's storage.
    for (std::size_t i = 0; i < _layers.size(); ++i)
        if (_layers[i].ikPass)
            RunIKPass(static_cast<int>(i));
}

// [SECTION] State queries
AnimatorStateInfo Animator::InfoFor(const Layer& layer, int state, float time) const {
    AnimatorStateInfo info;
    // Reached with -1 when a layer has no state or no fade, and gives the default info.
    if (state < 0)
        return info;
    const State& s = layer.states[state];
    info.fullPathHash = s.fullPathHash;
    info.shortNameHash = s.nameHash;
    info.length = s.Length();
    // Not wrapped, so it counts loops: 3 seconds into a 2-second state gives 1.5.
    info.normalizedTime = time / info.length;
    info.speed = s.speed;
    info.loop = s.Loop();
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (!ValidLayer(layer))
        return {};
    return InfoFor(_layers[layer], _layers[layer].current, _layers[layer].currentTime);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    if (!ValidLayer(layer))
        return {};
    return InfoFor(_layers[layer], _layers[layer].next, _layers[layer].nextTime);
}

bool Animator::IsInTransition(int layer) const {
    return ValidLayer(layer) && _layers[layer].next >= 0;
}

AnimatorTransitionInfo Animator::GetAnimatorTransitionInfo(int layer) const {
    // Without a fade the default info is returned; otherwise the hash is that of the state being
    // faded to.
    AnimatorTransitionInfo info;
    if (!IsInTransition(layer))
        return info;
    const Layer& l = _layers[layer];
    info.fullPathHash = l.states[l.next].fullPathHash;
    info.duration = l.fadeDuration;
    info.normalizedTime = l.fadeDuration > 0 ? Clamp01(l.fadeElapsed / l.fadeDuration) : 1.0f;
    return info;
}

// [SECTION] Bones and inverse kinematics
HumanoidRig* Animator::Rig() const {
    // Searched on first use and again whenever the cached reference is empty, so a rig attached
    // later is still found.
    if (!_rig && GetGameObject())
        _rig = GetComponentInChildren<HumanoidRig>(true);
    return _rig.Get();
}

bool Animator::IsHuman() const {
    HumanoidRig* rig = Rig();
    return rig && rig->IsHuman();
}

Transform* Animator::GetBoneTransform(HumanBodyBones bone) const {
    HumanoidRig* rig = Rig();
    return rig ? rig->GetBone(bone) : nullptr;
}

void Animator::SetBoneLocalRotation(HumanBodyBones bone, const glm::quat& rotation) {
    // Written straight to the bone, so the next update overwrites it when the pose is applied. To
    // show, it has to be set after that, for instance from OnAnimatorIK.
    if (Transform* t = GetBoneTransform(bone))
        t->SetLocalRotation(rotation);
}

// Goals, hints and the look-at take effect when set from OnAnimatorIK: RunIKPass clears their
// weights just before the callbacks and solves just after.
void Animator::SetIKPosition(AvatarIKGoal goal, const glm::vec3& position) {
    _goals[static_cast<int>(goal)].position = position;
}
glm::vec3 Animator::GetIKPosition(AvatarIKGoal goal) const {
    return _goals[static_cast<int>(goal)].position;
}
void Animator::SetIKRotation(AvatarIKGoal goal, const glm::quat& rotation) {
    // Normalized, so callers may pass a quaternion that is not of unit length.
    _goals[static_cast<int>(goal)].rotation = glm::normalize(rotation);
}
glm::quat Animator::GetIKRotation(AvatarIKGoal goal) const {
    return _goals[static_cast<int>(goal)].rotation;
}
void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
    _goals[static_cast<int>(goal)].positionWeight = Clamp01(weight);
}
float Animator::GetIKPositionWeight(AvatarIKGoal goal) const {
    return _goals[static_cast<int>(goal)].positionWeight;
}
void Animator::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
    _goals[static_cast<int>(goal)].rotationWeight = Clamp01(weight);
}
float Animator::GetIKRotationWeight(AvatarIKGoal goal) const {
    return _goals[static_cast<int>(goal)].rotationWeight;
}
void Animator::SetIKHintPosition(AvatarIKHint hint, const glm::vec3& position) {
    _hints[static_cast<int>(hint)].position = position;
}
glm::vec3 Animator::GetIKHintPosition(AvatarIKHint hint) const {
    return _hints[static_cast<int>(hint)].position;
}
void Animator::SetIKHintPositionWeight(AvatarIKHint hint, float weight) {
    _hints[static_cast<int>(hint)].weight = Clamp01(weight);
}
float Animator::GetIKHintPositionWeight(AvatarIKHint hint) const {
    return _hints[static_cast<int>(hint)].weight;
}

void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight,
                               float clampWeight) {
    _lookAt.weight = Clamp01(weight);
    _lookAt.body = Clamp01(bodyWeight);
    _lookAt.head = Clamp01(headWeight);
    _lookAt.eyes = Clamp01(eyesWeight);
    _lookAt.clamp = Clamp01(clampWeight);
}

void Animator::SetLookAtPosition(const glm::vec3& position) {
    _lookAt.position = position;
}

// Zeroes the weights and places goals and hints on the limbs as they are now posed. A callback can
// thus read the animated position and adjust it, and raising a weight alone asks the limb to stay
// where it is. Where a bone is missing, the previous position remains.
void Animator::ResetGoals() {
    for (int g = 0; g < kIKGoalCount; ++g) {
        Goal& goal = _goals[g];
        goal.positionWeight = 0;
        goal.rotationWeight = 0;
        if (Transform* end = GetBoneTransform(kLimbs[g].end)) {
            goal.position = end->Position();
            goal.rotation = end->Rotation();
        }
        _hints[g].weight = 0;
        if (Transform* mid = GetBoneTransform(kLimbs[g].mid))
            _hints[g].position = mid->Position();
    }
    // Only the weight is cleared; the look-at position lasts from one pass to the next.
    _lookAt.weight = 0;
}

void Animator::RunIKPass(int layer) {
    ResetGoals();
    // A scratch list, as callbacks may add components while we walk.
    _callbackScratch.clear();
    for (auto& c : GetGameObject()->Components())
        _callbackScratch.push_back(c.get());
    // Tested just before each call, as an earlier callback may have disabled or destroyed a
    // component in the list.
    for (Component* c : _callbackScratch)
        if (!c->IsDestroyed() && c->IsActiveAndEnabled())
            c->OnAnimatorIK(layer);
    SolveIK();
}

void Animator::SolveIK() {
    HumanoidRig* rig = Rig();
    if (!rig)
        return;
    Transform* root = rig->GetTransform();
    // The look-at goes first because it may turn the spine and chest, which carry the arms; solved
    // afterwards, the hands aim at their goals from the final torso.
    if (_lookAt.weight > 0) {
        LimbIK::LookAtBones bones;
        bones.spine = rig->GetBone(HumanBodyBones::Spine);
        bones.chest = rig->GetBone(HumanBodyBones::Chest);
        bones.head = rig->GetBone(HumanBodyBones::Head);
        bones.leftEye = rig->GetBone(HumanBodyBones::LeftEye);
        bones.rightEye = rig->GetBone(HumanBodyBones::RightEye);
        bones.headFacing = rig->FacingAxis(HumanBodyBones::Head);
        bones.leftEyeFacing = rig->FacingAxis(HumanBodyBones::LeftEye);
        bones.rightEyeFacing = rig->FacingAxis(HumanBodyBones::RightEye);
        bones.bodyForward = root->Forward();
        LimbIK::SolveLookAt(bones, _lookAt.position,
                            {_lookAt.weight, _lookAt.body, _lookAt.head, _lookAt.eyes, _lookAt.clamp});
    }
    for (int g = 0; g < kIKGoalCount; ++g) {
        const Goal& goal = _goals[g];
        // With both weights at zero the limb keeps its animated pose.
        if (goal.positionWeight <= 0 && goal.rotationWeight <= 0)
            continue;
        Transform* upper = rig->GetBone(kLimbs[g].upper);
        Transform* mid = rig->GetBone(kLimbs[g].mid);
        Transform* end = rig->GetBone(kLimbs[g].end);
        // A limb needs all three joints; if one is missing, the other limbs are still solved.
        if (!upper || !mid || !end)
            continue;
        LimbIK::TwoBoneGoal solve;
        solve.position = goal.position;
        solve.positionWeight = goal.positionWeight;
        solve.rotation = goal.rotation;
        solve.rotationWeight = goal.rotationWeight;
        // Hints share the goal's index, so each limb has its own elbow or knee hint.
        solve.hintPosition = _hints[g].position;
        solve.hintWeight = _hints[g].weight;
        // The default direction is relative to the rig, so it is turned by the root to follow the
        // way the character faces.
        solve.fallbackBend =
            root->TransformDirection(HumanoidRig::DefaultBendDirection(static_cast<AvatarIKGoal>(g)));
        LimbIK::SolveTwoBone(*upper, *mid, *end, solve);
    }
}

// [SECTION] Component hooks
void Animator::OnEnable() {
    // From here on the system updates this animator each frame; while disabled, its states and
    // fades stand still.
    GetWorld().Service<AnimationSystem>().Add(this);
}

void Animator::OnDisable() {
    // Looked up with a null check, so disabling also works in a world that has no animation
    // system.
    if (auto* system = GetWorld().FindService<AnimationSystem>())
        system->Remove(this);
}

}  // namespace engine
