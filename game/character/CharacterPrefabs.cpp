#include "game/character/CharacterPrefabs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/anim/ActiveRagdoll.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/anim/TailChain.h"
#include "engine/content/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "engine/render/TrailRenderer.h"
#include "game/character/BodyFollower.h"
#include "game/character/CharacterBehaviour.h"
#include "game/character/EdibleBehaviour.h"
#include "game/character/EdibleDetectorBehaviour.h"
#include "game/character/FaceBlendShapes.h"
#include "game/character/HeadBehaviour.h"
#include "game/character/NavigationBehaviour.h"
#include "game/character/PlayerController.h"
#include "game/character/PolyIk.h"

namespace Game::Scripts::Character {

using engine::Color;
using engine::GameObject;
using engine::Transform;
using Protokit::Game::Scripts::Controllers::PlayerController;

namespace {

constexpr float HeadRadius = 0.6f;
// The head rides low enough to meet food lying on the floor; the small body hangs from the back of
// it, so it trails behind the head where the camera sees it.
constexpr float HeadHeight = 0.8f;
constexpr float BodyScale = 0.72f;
// The face looks up and forward, at the camera above and behind the head as much as at the way
// ahead, so the camera sees it whichever way the head walks.
constexpr float FaceTilt = 50.0f;
// The guiding arrow just above the floor; its shaft starts this far ahead of the head's centre in
// its own units (times its scale).
constexpr float ArrowHeight = 0.08f;
constexpr float ArrowStart = 0.14f;

Color Rgb(int r, int g, int b) {
    return Color(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
}

GameObject* Part(const std::string& name, Transform* parent, std::shared_ptr<const engine::Mesh> mesh,
                 Color color, glm::vec3 position = glm::vec3(0), glm::vec3 scale = glm::vec3(1),
                 glm::vec3 euler = glm::vec3(0)) {
    GameObject* part = GameObject::Create(name, parent);
    part->GetTransform()->SetLocalPosition(position);
    part->GetTransform()->SetLocalScale(scale);
    part->GetTransform()->SetLocalEulerAngles(euler);
    if (mesh)
        part->AddComponent<engine::MeshRenderer>(std::move(mesh), engine::Material::Create(color));
    return part;
}

GameObject* Empty(const std::string& name, Transform* parent, glm::vec3 position = glm::vec3(0)) {
    return Part(name, parent, nullptr, Color::White(), position);
}

engine::HumanoidProportions SmallBody() {
    engine::HumanoidProportions p;
    p.hipsHeight *= BodyScale;
    p.spineLength *= BodyScale;
    p.chestLength *= BodyScale;
    p.neckLength *= BodyScale;
    p.headLength *= BodyScale;
    p.shoulderOffset *= BodyScale;
    p.shoulderHeight *= BodyScale;
    p.upperArmLength *= BodyScale;
    p.lowerArmLength *= BodyScale;
    p.hipOffset *= BodyScale;
    p.upperLegLength *= BodyScale;
    p.lowerLegLength *= BodyScale;
    p.eyeOffset *= BodyScale;
    return p;
}

std::shared_ptr<const engine::AnimationClip> RunningClip() {
    auto clip = std::make_shared<engine::AnimationClip>("Running", 0.6f, true);
    using B = engine::HumanBodyBones;
    const float swing = 35.0f;
    for (float t : {0.0f, 0.3f, 0.6f}) {
        const float s = t == 0.3f ? -1.0f : 1.0f;
        clip->AddRotationKey(B::LeftUpperLeg, t, {swing * s, 0, 0});
        clip->AddRotationKey(B::RightUpperLeg, t, {-swing * s, 0, 0});
        clip->AddRotationKey(B::LeftUpperArm, t, {-swing * s, 0, 70});
        clip->AddRotationKey(B::RightUpperArm, t, {swing * s, 0, -70});
    }
    return clip;
}

std::shared_ptr<const engine::AnimationClip> IdleClip() {
    auto clip = std::make_shared<engine::AnimationClip>("Idle", 2.0f, true);
    using B = engine::HumanBodyBones;
    clip->AddRotationKey(B::LeftUpperArm, 0.0f, {0, 0, 75});
    clip->AddRotationKey(B::RightUpperArm, 0.0f, {0, 0, -75});
    clip->AddRotationKey(B::Spine, 0.0f, {0, 0, 0});
    clip->AddRotationKey(B::Spine, 1.0f, {4, 0, 0});
    clip->AddRotationKey(B::Spine, 2.0f, {0, 0, 0});
    clip->AddRotationKey(B::LeftUpperArm, 2.0f, {0, 0, 75});
    clip->AddRotationKey(B::RightUpperArm, 2.0f, {0, 0, -75});
    return clip;
}

// Capsule limbs along each bone of the rig, so the body reads as a little person.
void DressBody(engine::HumanoidRig& rig, Color skin, Color shirt, Color trousers) {
    using B = engine::HumanBodyBones;
    struct Limb {
        B from, to;
        float radius;
        Color color;
    };
    const Limb limbs[] = {
        {B::Hips, B::Spine, 0.09f, trousers},
        {B::Spine, B::Chest, 0.1f, shirt},
        {B::Chest, B::Neck, 0.11f, shirt},
        {B::LeftUpperArm, B::LeftLowerArm, 0.045f, shirt},
        {B::RightUpperArm, B::RightLowerArm, 0.045f, shirt},
        {B::LeftLowerArm, B::LeftHand, 0.04f, skin},
        {B::RightLowerArm, B::RightHand, 0.04f, skin},
        {B::LeftUpperLeg, B::LeftLowerLeg, 0.055f, trousers},
        {B::RightUpperLeg, B::RightLowerLeg, 0.055f, trousers},
        {B::LeftLowerLeg, B::LeftFoot, 0.05f, trousers},
        {B::RightLowerLeg, B::RightFoot, 0.05f, trousers},
    };
    for (const Limb& limb : limbs) {
        Transform* from = rig.GetBone(limb.from);
        Transform* to = rig.GetBone(limb.to);
        if (!from || !to)
            continue;
        const glm::vec3 offset = to->LocalPosition();
        const float length = glm::length(offset);
        if (length < 1e-4f)
            continue;
        const float radius = limb.radius * BodyScale / 0.4f;
        GameObject* mesh = Part("Mesh", from, engine::Primitives::Capsule(radius, length + 2 * radius),
                                limb.color, offset * 0.5f);
        // Capsules stand along Y; turn this one along the bone.
        const glm::vec3 axis = offset / length;
        mesh->GetTransform()->SetLocalRotation(glm::rotation(glm::vec3(0, 1, 0), axis));
    }
    for (B hand : {B::LeftHand, B::RightHand})
        if (Transform* bone = rig.GetBone(hand))
            Part("Mitten", bone, engine::Primitives::Sphere(0.08f), skin);
    for (B foot : {B::LeftFoot, B::RightFoot})
        if (Transform* bone = rig.GetBone(foot))
            Part("Shoe", bone, engine::Primitives::Box({0.12f, 0.08f, 0.2f}), Rgb(60, 60, 70),
                 {0, -0.02f, 0.05f});
}

// The face on the head: its skin, mouth, cheeks, hair and ears, the lips' points and the blend
// shapes that open the mouth and puff the cheeks.
struct Face {
    GameObject* meshParent;
    Transform* face;
    FaceBlendShapes* blendShapes;
    GameObject* upperLip;
    GameObject* lowerLip;
};
Face BuildFace(Transform* head, Color skin) {
    GameObject* meshParent = Empty("CharacterMesh", head);
    GameObject* headMesh =
        Part("HeadMesh", meshParent->GetTransform(), engine::Primitives::Sphere(HeadRadius), skin);
    Transform* face = headMesh->GetTransform();
    GameObject* mouth = Part("Mouth", face, engine::Primitives::Sphere(0.5f), Rgb(120, 20, 40),
                             {0, -0.18f, 0.5f}, {0.42f, 0.3f, 0.2f});
    Part("MouthInside", mouth->GetTransform(), engine::Primitives::Sphere(0.4f), Rgb(200, 60, 80),
         {0, 0.1f, -0.2f});
    GameObject* leftCheek = Part("LeftCheek", face, engine::Primitives::Sphere(0.16f), Rgb(255, 150, 150),
                                 {-0.38f, -0.12f, 0.38f});
    GameObject* rightCheek = Part("RightCheek", face, engine::Primitives::Sphere(0.16f), Rgb(255, 150, 150),
                                  {0.38f, -0.12f, 0.38f});
    // Hair over the back of the skull (turned away from the camera by the tilt), a fringe and a
    // tuft on the crown, and ears, so the head reads as a head from every side.
    const Color hair = Rgb(92, 56, 38);
    Part("Hair", face, engine::Primitives::Sphere(HeadRadius), hair, {0, 0.02f, -0.24f},
         {1.04f, 1.0f, 0.84f});
    Part("Fringe", face, engine::Primitives::Sphere(HeadRadius), hair, {0, 0.34f, -0.02f},
         {0.9f, 0.5f, 0.86f}, {-20, 0, 0});
    Part("Tuft", face, engine::Primitives::Sphere(0.14f), hair, {0.05f, 0.66f, -0.05f}, {0.8f, 1.3f, 0.8f},
         {0, 0, -20});
    Part("LeftEar", face, engine::Primitives::Sphere(0.13f), skin, {-0.6f, 0.0f, 0.02f}, {0.6f, 1, 0.8f});
    Part("RightEar", face, engine::Primitives::Sphere(0.13f), skin, {0.6f, 0.0f, 0.02f}, {0.6f, 1, 0.8f});
    GameObject* upperLip = Empty("UpperMouthPoint", face, {0, -0.05f, 0.56f});
    GameObject* lowerLip = Empty("LowerMouthPoint", face, {0, -0.35f, 0.5f});
    auto* blendShapes = headMesh->AddComponent<FaceBlendShapes>();
    blendShapes->mouth = mouth->GetTransform();
    blendShapes->cheeks = {leftCheek->GetTransform(), rightCheek->GetTransform()};
    blendShapes->skin = headMesh->GetComponent<engine::MeshRenderer>();
    return {meshParent, face, blendShapes, upperLip, lowerLip};
}

// Eyes: bones that move up as the mouth opens, and meshes (with pupils and lids) that follow them.
struct Eyes {
    GameObject* parent;
    GameObject* maxPoint;
    GameObject* bones[2];
    GameObject* meshParent;
    GameObject* meshes[2];
};
Eyes BuildEyes(Transform* head, Color skin, FaceBlendShapes& blendShapes) {
    Eyes eyes{};
    eyes.parent = Empty("Eyes", head, {0, 0.2f, 0.45f});
    eyes.maxPoint = Empty("EyesMaxPoint", head, {0, 0.32f, 0.42f});
    eyes.bones[0] = Empty("LeftEyeBone", eyes.parent->GetTransform(), {-0.2f, 0, 0});
    eyes.bones[1] = Empty("RightEyeBone", eyes.parent->GetTransform(), {0.2f, 0, 0});
    eyes.meshParent = Empty("EyeMeshes", head);
    std::vector<engine::Ref<Transform>> lids;
    for (int i = 0; i < 2; ++i) {
        eyes.meshes[i] =
            Part(i == 0 ? "LeftEye" : "RightEye", eyes.meshParent->GetTransform(),
                 engine::Primitives::Sphere(0.13f), Color::White(), {i == 0 ? -0.2f : 0.2f, 0.2f, 0.45f});
        Part("Pupil", eyes.meshes[i]->GetTransform(), engine::Primitives::Sphere(0.06f), Rgb(30, 30, 40),
             {0, 0, 0.1f});
        GameObject* lid = Part("Eyelid", eyes.meshes[i]->GetTransform(), engine::Primitives::Sphere(0.14f),
                               skin, {0, 0.02f, 0.0f}, {1, 0.5f, 1});
        lids.emplace_back(lid->GetTransform());
    }
    blendShapes.eyelids = lids;
    return eyes;
}

// Tongue: a short chain that wags behind the lips.
engine::TailChain* BuildTongue(Transform* head) {
    GameObject* tongue = Part("Tongue", head, engine::Primitives::Capsule(0.07f, 0.2f), Rgb(230, 80, 110),
                              {0, -0.28f, 0.55f}, glm::vec3(1), {80, 0, 0});
    GameObject* tip = Part("TongueTip", tongue->GetTransform(), engine::Primitives::Capsule(0.06f, 0.18f),
                           Rgb(230, 80, 110), {0, 0.12f, 0});
    Empty("TongueEnd", tip->GetTransform(), {0, 0.1f, 0});
    auto* tail = tongue->AddComponent<engine::TailChain>();
    tail->SetWaveAmplitude(25.0f);
    tail->SetWaveFrequency(2.0f);
    return tail;
}

// The head: the moving, eating part, with its face, eyes, tongue, trail and the detector that
// finds food in front of the mouth. Returns the head's object.
GameObject* BuildHead(GameObject& root, PlayerController& controller, int playerLayer, Color skin) {
    GameObject* headObject = GameObject::Create("Head", root.GetTransform());
    headObject->SetLayer(playerLayer);
    Transform* head = headObject->GetTransform();
    head->SetLocalPosition({0, HeadHeight, 0});
    // Facing the way the character starts (world backwards, towards the camera), so the body hung
    // behind it below is behind it from the first step on.
    head->SetLocalEulerAngles({0, 180, 0});
    auto* headBody = headObject->AddComponent<engine::Rigidbody>();
    headBody->SetIsKinematic(true);
    headBody->SetUseGravity(false);
    headObject->AddComponent<engine::SphereCollider>()->SetRadius(HeadRadius);
    auto* headBehaviour = headObject->AddComponent<HeadBehaviour>();

    // Everything of the face under one tilted parent; the head itself stays level for steering.
    GameObject* faceTilt = Empty("FaceTilt", head);
    faceTilt->GetTransform()->SetLocalEulerAngles({-FaceTilt, 0, 0});
    Transform* tilted = faceTilt->GetTransform();
    const Face face = BuildFace(tilted, skin);
    const Eyes eyes = BuildEyes(tilted, skin, *face.blendShapes);
    GameObject* mouthPoint = Empty("MouthPoint", tilted, {0, -0.15f, 0.6f});
    GameObject* mouthMax = Empty("MouthPointMaxPoint", tilted, {0, -0.3f, 0.65f});
    engine::TailChain* tail = BuildTongue(tilted);

    GameObject* trailObject = Empty("Trail", head, {0, -0.5f, -0.3f});
    auto* trail = trailObject->AddComponent<engine::TrailRenderer>();
    trail->time = 0.4f;
    trail->startWidth = 0.35f;

    GameObject* detector = Empty("EdibleDetector", head, {0, -0.2f, 1.0f});
    detector->SetLayer(playerLayer);
    auto* detectorBox = detector->AddComponent<engine::BoxCollider>();
    detectorBox->SetSize({1.4f, 1.4f, 1.2f});
    detectorBox->SetIsTrigger(true);
    detector->AddComponent<EdibleDetectorBehaviour>()->_head = headBehaviour;

    headBehaviour->_mouthPoint = mouthPoint->GetTransform();
    headBehaviour->_mouthBlendShape = face.blendShapes;
    headBehaviour->_tongue = tail->GetTransform();
    headBehaviour->_headTransform = face.face;
    headBehaviour->_mouthPointMaxPoint = mouthMax->GetTransform();
    headBehaviour->_eyesMaxPoint = eyes.maxPoint->GetTransform();
    headBehaviour->_eyesParent = eyes.parent->GetTransform();
    headBehaviour->_leftEye = eyes.meshes[0]->GetTransform();
    headBehaviour->_rightEye = eyes.meshes[1]->GetTransform();
    headBehaviour->_characterMeshParent = face.meshParent->GetTransform();
    headBehaviour->_tailAnimator = tail;
    headBehaviour->_upperMouthPoint = face.upperLip->GetTransform();
    headBehaviour->_lowerMouthPoint = face.lowerLip->GetTransform();
    headBehaviour->_trail = trail;

    controller._eyeBones = {eyes.bones[0]->GetTransform(), eyes.bones[1]->GetTransform()};
    controller._meshBones = {eyes.meshes[0]->GetTransform(), eyes.meshes[1]->GetTransform()};
    controller._eyesMeshParent = eyes.meshParent->GetTransform();
    return headObject;
}

// The body: a small dressed humanoid hanging under the head, animated (idle, running) with limb IK
// that looks at the mouth, and following the head.
engine::HumanoidRig* BuildBody(GameObject& root, Transform* head, Transform* mouthPoint, Color skin) {
    GameObject* bodyObject = GameObject::Create("Body", root.GetTransform());
    engine::HumanoidRig* rig = engine::HumanoidRig::Build(bodyObject, SmallBody());
    const float neckTop =
        rig->GetBone(engine::HumanBodyBones::Head)->Position().y - bodyObject->GetTransform()->Position().y;
    // The neck meets the back of the head a little below its middle.
    bodyObject->GetTransform()->SetLocalPosition({0, HeadHeight - 0.35f - neckTop, HeadRadius * 1.25f});
    bodyObject->GetTransform()->SetLocalEulerAngles({0, 180, 0});
    DressBody(*rig, skin, Rgb(70, 140, 230), Rgb(50, 60, 110));
    auto* animator = bodyObject->AddComponent<engine::Animator>();
    animator->AddState(0, "None", nullptr);
    animator->AddState(0, "Idle", IdleClip());
    animator->AddState(0, "Running", RunningClip());
    animator->SetIKPass(0, true);
    auto* ik = bodyObject->AddComponent<PolyIk>();
    GameObject* leftHandTarget = Empty("LeftHandTarget", bodyObject->GetTransform(), {-0.12f, 0.55f, 0.2f});
    GameObject* rightHandTarget = Empty("RightHandTarget", bodyObject->GetTransform(), {0.12f, 0.55f, 0.2f});
    GameObject* leftElbow = Empty("LeftHandPole", bodyObject->GetTransform(), {-0.4f, 0.5f, -0.2f});
    GameObject* rightElbow = Empty("RightHandPole", bodyObject->GetTransform(), {0.4f, 0.5f, -0.2f});
    GameObject* leftFootTarget = Empty("LeftFootTarget", bodyObject->GetTransform(), {-0.06f, 0.05f, 0.05f});
    GameObject* rightFootTarget = Empty("RightFootTarget", bodyObject->GetTransform(), {0.06f, 0.05f, 0.05f});
    ik->LeftHandTarget = leftHandTarget->GetTransform();
    ik->rightHandTarget = rightHandTarget->GetTransform();
    ik->LeftHandPole = leftElbow->GetTransform();
    ik->rightHandPole = rightElbow->GetTransform();
    ik->leftFootTarget = leftFootTarget->GetTransform();
    ik->rightFootTarget = rightFootTarget->GetTransform();
    ik->lookAtTarget = mouthPoint;
    auto* playerBody = bodyObject->AddComponent<PlayerBehaviour>();
    playerBody->_polyIk = ik;
    playerBody->_animator = animator;
    auto* follower = bodyObject->AddComponent<BodyFollower>();
    follower->head = head;
    // Behind the head in its own heading: the head faces world backwards here, so flip it.
    const glm::vec3 behind = bodyObject->GetTransform()->LocalPosition() - head->LocalPosition();
    follower->offset = {-behind.x, behind.y, -behind.z};
    follower->standingDrop = HeadHeight;
    return rig;
}

// The ragdoll: limp muscles hung from the head by the neck, shown instead of the animation. The
// controller learns which joints it locks, limits or leaves to the arms.
void BuildRagdoll(GameObject& root, engine::HumanoidRig& rig, PlayerController& controller,
                  engine::Rigidbody* headBody, int ragdollLayer) {
    engine::ActiveRagdoll* ragdoll = engine::ActiveRagdoll::Build(rig, root.GetTransform());
    ragdoll->SetMappingWeight(1.0f);
    using B = engine::HumanBodyBones;
    for (const engine::Muscle& muscle : ragdoll->Muscles()) {
        if (engine::Rigidbody* body = muscle.rigidbody.Get())
            body->GetGameObject()->SetLayer(ragdollLayer);
        engine::ConfigurableJoint* joint = muscle.joint.Get();
        Transform* bone = muscle.target.Get();
        if (!joint || !bone)
            continue;
        if (bone == rig.GetBone(B::Spine) || bone == rig.GetBone(B::Chest) || bone == rig.GetBone(B::Head))
            controller._lockedJoints.emplace_back(joint);
        else if (muscle.group == engine::MuscleGroup::Arm || muscle.group == engine::MuscleGroup::Hand)
            controller._armJoints.emplace_back(joint);
        else
            controller._limitedJoints.emplace_back(joint);
    }
    const int neck = ragdoll->FindMuscle(rig.GetBone(B::Head));
    if (neck >= 0) {
        if (engine::Rigidbody* neckBody = ragdoll->GetMuscle(neck).rigidbody.Get()) {
            auto* hang = neckBody->GetGameObject()->AddComponent<engine::ConfigurableJoint>();
            hang->SetConnectedBody(headBody);
        }
    }
}

// The guiding arrow, hidden until there is somewhere to go. It lies on the floor around the head
// and points from beyond the head's edge, so it is never under the head, whatever the pulse of its
// scale (5 to 10 times).
void BuildGuidingArrow(GameObject& root, Transform* head) {
    GameObject* arrow = Empty("NavigationArrow", root.GetTransform(), {0, ArrowHeight, -1});
    Part("Shaft", arrow->GetTransform(), engine::Primitives::Box({0.035f, 0.008f, 0.07f}), Rgb(255, 220, 40),
         {0, 0, ArrowStart + 0.035f});
    Part("Tip", arrow->GetTransform(), engine::Primitives::Cone(0.06f, 0.07f), Rgb(255, 220, 40),
         {0, 0, ArrowStart + 0.07f}, glm::vec3(1), {90, 0, 0});
    auto* navigation = arrow->AddComponent<NavigationBehaviour>();
    navigation->_followTarget = head;
    navigation->_followOffset = {0, ArrowHeight - HeadHeight, 0};
    arrow->SetActive(false);
}

void BuildPlayer(GameObject& root) {
    const int playerLayer = engine::LayerMask::NameToLayer("Player");
    const int ragdollLayer = engine::LayerMask::NameToLayer("Ragdoll");
    // The body hangs inside the head's reach; the head must not shove its own limbs away.
    engine::Physics::IgnoreLayerCollision(playerLayer, ragdollLayer, true);
    const Color skin = Rgb(255, 205, 160);
    auto* controller = root.AddComponent<PlayerController>();
    controller->_wallLayer = engine::LayerMask::GetMask({"Wall"}).value;

    GameObject* headObject = BuildHead(root, *controller, playerLayer, skin);
    Transform* head = headObject->GetTransform();
    Transform* mouthPoint = headObject->GetComponent<HeadBehaviour>()->_mouthPoint.Get();
    engine::HumanoidRig* rig = BuildBody(root, head, mouthPoint, skin);
    BuildRagdoll(root, *rig, *controller, headObject->GetComponent<engine::Rigidbody>(), ragdollLayer);
    BuildGuidingArrow(root, head);
    controller->_eatParticle = engine::Resources::Load(CharacterPrefabs::EatParticlePath);
}

void BuildEatParticle(GameObject& root) {
    auto* particle = root.AddComponent<engine::ParticleSystem>();
    auto& main = particle->Main();
    main.SetDuration(0.6f);
    main.loop = false;
    main.playOnAwake = false;
    main.startLifetime = {0.3f, 0.6f};
    main.startSpeed = {1.5f, 3.0f};
    main.startSize = {0.08f, 0.16f};
    main.gravityModifier = 0.5f;
    particle->Emission().rateOverTime = 0;
    particle->Emission().bursts.push_back(engine::ParticleBurst{0.0f, 14, 1, 0.01f});
}

// One visible part of a food item as every item of its kind draws it: a mesh already in the
// item's own space and its material, both shared by all the items.
struct DressPart {
    std::shared_ptr<const engine::Mesh> mesh;
    std::shared_ptr<engine::Material> material;
};

// The visible parts of each kind of food, fitted inside a sphere of radius `r`: worked out once per
// kind and radius, so that an item only adds their renderers. The meshes are made once and shared
// by every item of the kind, so the renderer draws them in one instanced call per part; parts of
// one colour are one mesh, and every part's place, size and turn on the item are built into its
// mesh, so the item draws them all itself and is one object however many chips or toppings it has
// (a level of thousands is built, drawn and taken down with that many fewer objects). Their
// materials are shared the same way (a renderer that changes its own gets a copy).
std::vector<DressPart> PlanDress(EdibleType type, float r) {
    using P = engine::Primitives;
    struct PlannedPart {
        std::string name;
        std::shared_ptr<const engine::Mesh> mesh;
        Color color;
        glm::vec3 position, scale, euler;
    };
    std::vector<PlannedPart> planned;
    const auto Part = [&](const std::string& name, std::shared_ptr<const engine::Mesh> mesh, Color color,
                          glm::vec3 position = glm::vec3(0), glm::vec3 scale = glm::vec3(1),
                          glm::vec3 euler = glm::vec3(0)) {
        planned.push_back({name, std::move(mesh), color, position, scale, euler});
    };
    switch (type) {
        case EdibleType::Macaron:
            Part("ShellTop", P::Sphere(r), Rgb(250, 160, 190), {0, r * 0.35f, 0}, {1, 0.4f, 1});
            Part("Cream", P::Cylinder(r * 0.85f, r * 0.25f), Rgb(255, 245, 230));
            Part("ShellBottom", P::Sphere(r), Rgb(250, 160, 190), {0, -r * 0.35f, 0}, {1, 0.4f, 1});
            break;
        case EdibleType::Sushi:
            Part("Rice", P::RoundedBox({r * 1.6f, r * 0.8f, r * 1.0f}, r * 0.2f), Color::White(),
                 {0, -r * 0.2f, 0});
            Part("Salmon", P::RoundedBox({r * 1.8f, r * 0.3f, r * 1.1f}, r * 0.1f), Rgb(250, 130, 80),
                 {0, r * 0.35f, 0});
            Part("Nori", P::Box({r * 0.3f, r * 1.25f, r * 1.05f}), Rgb(30, 50, 30), {0, 0, 0});
            break;
        case EdibleType::Cookie:
            Part("Dough", P::Cylinder(r, r * 0.4f), Rgb(200, 140, 70));
            for (int i = 0; i < 5; ++i) {
                const float a = i * 1.256f;
                Part("Chip", P::Sphere(r * 0.14f), Rgb(70, 40, 20),
                     {std::sin(a) * r * 0.55f, r * 0.2f, std::cos(a) * r * 0.55f});
            }
            break;
        case EdibleType::Cupcake:
            Part("Wrapper", P::Cylinder(r * 0.7f, r), Rgb(120, 190, 240), {0, -r * 0.45f, 0});
            Part("Frosting", P::Sphere(r * 0.85f), Rgb(255, 190, 220), {0, r * 0.2f, 0}, {1, 0.8f, 1});
            Part("Cherry", P::Sphere(r * 0.2f), Rgb(220, 20, 40), {0, r * 0.8f, 0});
            break;
        case EdibleType::Donut:
            Part("Ring", P::Torus(r * 0.65f, r * 0.35f), Rgb(210, 150, 80), {0, 0, 0});
            Part("Glaze", P::Torus(r * 0.65f, r * 0.3f), Rgb(255, 120, 180), {0, r * 0.1f, 0}, {1, 0.9f, 1});
            break;
        case EdibleType::Pancake:
            for (int i = 0; i < 3; ++i)
                Part("Cake", P::Cylinder(r, r * 0.25f), Rgb(230, 180, 100), {0, -r * 0.5f + i * r * 0.3f, 0});
            Part("Syrup", P::Cylinder(r * 0.7f, r * 0.08f), Rgb(150, 70, 10), {0, r * 0.35f, 0});
            Part("Butter", P::Box({r * 0.4f, r * 0.15f, r * 0.4f}), Rgb(255, 240, 140), {0, r * 0.45f, 0});
            break;
        case EdibleType::HotDog:
            Part("Bun", P::Capsule(r * 0.45f, r * 2.0f), Rgb(230, 170, 90), {0, -r * 0.15f, 0}, {1, 1, 1},
                 {0, 0, 90});
            Part("Sausage", P::Capsule(r * 0.3f, r * 2.2f), Rgb(190, 70, 50), {0, r * 0.2f, 0}, {1, 1, 1},
                 {0, 0, 90});
            Part("Mustard", P::Box({r * 1.6f, r * 0.05f, r * 0.1f}), Rgb(250, 210, 30), {0, r * 0.5f, 0});
            break;
        case EdibleType::Pizza:
            Part("Crust", P::Cylinder(r, r * 0.2f), Rgb(230, 170, 90));
            Part("Cheese", P::Cylinder(r * 0.88f, r * 0.22f), Rgb(255, 210, 80), {0, r * 0.02f, 0});
            for (int i = 0; i < 6; ++i) {
                const float a = i * 1.047f;
                Part("Pepperoni", P::Cylinder(r * 0.15f, r * 0.05f), Rgb(190, 40, 30),
                     {std::sin(a) * r * 0.5f, r * 0.14f, std::cos(a) * r * 0.5f});
            }
            break;
        case EdibleType::Taco:
            Part("Shell", P::Torus(r * 0.55f, r * 0.3f), Rgb(240, 200, 90), {0, 0, 0}, {1, 1, 0.6f},
                 {90, 0, 0});
            Part("Lettuce", P::Sphere(r * 0.5f), Rgb(90, 190, 70), {0, r * 0.3f, 0}, {1.3f, 0.5f, 0.5f});
            Part("Tomato", P::Sphere(r * 0.15f), Rgb(220, 40, 40), {r * 0.25f, r * 0.5f, 0});
            break;
        case EdibleType::Hamburger:
            Part("BunTop", P::Sphere(r), Rgb(220, 150, 70), {0, r * 0.3f, 0}, {1, 0.55f, 1});
            Part("Lettuce", P::Cylinder(r * 1.02f, r * 0.08f), Rgb(90, 190, 70), {0, 0, 0});
            Part("Patty", P::Cylinder(r * 0.95f, r * 0.25f), Rgb(110, 60, 30), {0, -r * 0.15f, 0});
            Part("BunBottom", P::Cylinder(r * 0.95f, r * 0.25f), Rgb(220, 150, 70), {0, -r * 0.4f, 0});
            break;
    }
    std::vector<DressPart> parts;
    std::vector<bool> placed(planned.size(), false);
    for (std::size_t first = 0; first < planned.size(); ++first) {
        if (placed[first])
            continue;
        const PlannedPart& lead = planned[first];
        std::vector<std::size_t> members;
        for (std::size_t i = first; i < planned.size(); ++i)
            if (!placed[i] && planned[i].color == lead.color) {
                members.push_back(i);
                placed[i] = true;
            }
        auto material = engine::Material::Create(lead.color);
        const auto inPlace = [&](const PlannedPart& part) {
            return glm::translate(glm::mat4(1.0f), part.position) *
                   glm::toMat4(Transform::FromEuler(part.euler)) * glm::scale(glm::mat4(1.0f), part.scale);
        };
        if (members.size() == 1 && inPlace(lead) == glm::mat4(1.0f)) {
            parts.push_back({lead.mesh, std::move(material)});
            continue;
        }
        auto combined = std::make_shared<engine::Mesh>();
        combined->name = lead.name;
        for (const std::size_t i : members)
            combined->Append(*planned[i].mesh, inPlace(planned[i]));
        parts.push_back({std::move(combined), std::move(material)});
    }
    return parts;
}

void DressEdible(EdibleType type, GameObject& root, float r) {
    static std::map<std::pair<EdibleType, float>, std::vector<DressPart>> plans;
    auto found = plans.find({type, r});
    if (found == plans.end())
        found = plans.emplace(std::pair(type, r), PlanDress(type, r)).first;
    for (const DressPart& part : found->second)
        root.AddComponent<engine::MeshRenderer>(part.mesh, part.material);
}

// Each kind's prefab path as one shared text, so the items of a kind hold no copy of their own.
const std::shared_ptr<const std::string>& SharedEdiblePath(EdibleType type) {
    static const std::array<std::shared_ptr<const std::string>, EdibleTypeCount + 1> paths = [] {
        std::array<std::shared_ptr<const std::string>, EdibleTypeCount + 1> made;
        for (int i = 0; i <= EdibleTypeCount; ++i)
            made[static_cast<std::size_t>(i)] =
                std::make_shared<const std::string>(CharacterPrefabs::EdiblePath(static_cast<EdibleType>(i)));
        return made;
    }();
    const int index = static_cast<int>(type);
    return paths[static_cast<std::size_t>(index >= 0 && index < EdibleTypeCount ? index : EdibleTypeCount)];
}

void BuildEdible(EdibleType type, GameObject& root) {
    const EdibleRecipe recipe = CharacterPrefabs::RecipeOf(type);
    const int edibleLayer = engine::LayerMask::NameToLayer("Edible");
    root.SetLayer(edibleLayer);
    auto* body = root.AddComponent<engine::Rigidbody>();
    body->SetAngularDrag(1.0f);
    body->SetDrag(0.5f);
    auto* solid = root.AddComponent<engine::SphereCollider>();
    solid->SetRadius(recipe.radius);
    auto* sensor = root.AddComponent<engine::SphereCollider>();
    sensor->SetRadius(recipe.radius * 1.15f);
    sensor->SetIsTrigger(true);
    // The sensor is for walls, the head and the areas; other food and the floor (the default
    // layer) never matter to it, and every item of a pile overlaps its neighbours and the floor.
    engine::LayerMask ignored;
    for (const int layer : {edibleLayer, engine::LayerMask::NameToLayer("Default")})
        if (layer >= 0)
            ignored.value |= 1u << layer;
    sensor->SetExcludeLayers(ignored);
    auto* edible = root.AddComponent<EdibleBehaviour>();
    edible->_size = recipe.size;
    edible->_calorie = recipe.calorie;
    edible->_fragmentColor = recipe.fragment;
    edible->Type = type;
    edible->SetPrefabPath(SharedEdiblePath(type));
    DressEdible(type, root, recipe.radius);
}

}  // namespace

const std::string& CharacterPrefabs::EdiblePath(EdibleType type) {
    // Made once: every item keeps its prefab's path, and a level names one per pile.
    static const std::array<std::string, EdibleTypeCount + 1> paths = [] {
        std::array<std::string, EdibleTypeCount + 1> made;
        for (int i = 0; i < EdibleTypeCount; ++i)
            made[static_cast<std::size_t>(i)] =
                "Prefabs/Edibles/" + std::string(EdibleTypeName(static_cast<EdibleType>(i)));
        made[EdibleTypeCount] = "Prefabs/Edibles/";
        return made;
    }();
    const int index = static_cast<int>(type);
    return paths[static_cast<std::size_t>(index >= 0 && index < EdibleTypeCount ? index : EdibleTypeCount)];
}

EdibleRecipe CharacterPrefabs::RecipeOf(EdibleType type) {
    // Bigger food needs a bigger mouth (5 per mouth upgrade) and fills more of the belly.
    switch (type) {
        case EdibleType::Macaron:
            return {5, 2, 0.22f, Rgb(250, 160, 190), Rgb(250, 160, 190)};
        case EdibleType::Sushi:
            return {5, 3, 0.25f, Color::White(), Rgb(250, 130, 80)};
        case EdibleType::Cookie:
            return {10, 4, 0.3f, Rgb(200, 140, 70), Rgb(200, 140, 70)};
        case EdibleType::Cupcake:
            return {10, 5, 0.32f, Rgb(255, 190, 220), Rgb(255, 190, 220)};
        case EdibleType::Donut:
            return {15, 6, 0.36f, Rgb(255, 120, 180), Rgb(255, 120, 180)};
        case EdibleType::Pancake:
            return {15, 7, 0.4f, Rgb(230, 180, 100), Rgb(230, 180, 100)};
        case EdibleType::HotDog:
            return {20, 8, 0.44f, Rgb(190, 70, 50), Rgb(250, 210, 30)};
        case EdibleType::Pizza:
            return {25, 10, 0.5f, Rgb(255, 210, 80), Rgb(190, 40, 30)};
        case EdibleType::Taco:
            return {25, 10, 0.5f, Rgb(240, 200, 90), Rgb(90, 190, 70)};
        case EdibleType::Hamburger:
            return {30, 12, 0.56f, Rgb(220, 150, 70), Rgb(110, 60, 30)};
    }
    return {};
}

void CharacterPrefabs::Register() {
    engine::Resources::Register(EatParticlePath, BuildEatParticle);
    engine::Resources::Register(PlayerPath, BuildPlayer);
    for (int i = 0; i < EdibleTypeCount; ++i) {
        const auto type = static_cast<EdibleType>(i);
        engine::Resources::Register(EdiblePath(type), [type](GameObject& root) { BuildEdible(type, root); });
    }
}

}  // namespace Game::Scripts::Character
