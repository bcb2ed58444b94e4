/*
 * Animates the head by tweens and coroutines, most of them built around the mouth-height weight.
 * Initialize records the rest poses and the offsets to the marker points; later movements start
 * from these, so it has to run first. Opening, closing and chewing share one tween handle and kill
 * its tween before starting their own, so one of them drives the mouth at a time. The endless
 * tweens on tongue, head and material are ended by their Stop methods or by OnDestroy. Callbacks
 * that set the mouth hold a Ref to the head and do nothing once it is gone.
 */
#include "game/character/HeadBehaviour.h"

#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "engine/base/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/log/Log.h"
#include "engine/routine/YieldWait.h"
#include "engine/tween/Tweens.h"
#include "game/character/CharacterController.h"
#include "game/flow/PlayerData.h"
#include "runtime/coroutine/CoroutineController.h"

namespace Game::Scripts::Character {

namespace {
constexpr const char* EmissionColor = "_EmissionColor";
// With the mouth not pressed shut, FaceBlendShapes turns this into 0.05 + 0.02 = 0.07 of the built
// mouth height, a thin line.
constexpr float ClosedMouthWeight = 2.0f;
}  // namespace

void HeadBehaviour::Initialize(Protokit::Game::Scripts::Controllers::CharacterController* character) {
    if (engine::Transform* tongue = _tongue.Get())
        _initialToungueScale = tongue->LocalScale();
    if (engine::Transform* eyes = _eyesParent.Get())
        _initialEyesPos = eyes->LocalPosition();
    // The marker stands where the eyes belong at weight 100, so this offset is later scaled by
    // weight / 100. The mouth point below works the same way.
    if (engine::Transform* eyesMax = _eyesMaxPoint.Get())
        _eyesMoveDir = eyesMax->LocalPosition() - _initialEyesPos;
    if (engine::Transform* mouth = _mouthPoint.Get())
        _initialMouthPoint = mouth->LocalPosition();
    if (engine::Transform* mouthMax = _mouthPointMaxPoint.Get())
        _mouthMoveDir = mouthMax->LocalPosition() - _initialMouthPoint;

    _character = character;
    _material = _mouthBlendShape ? _mouthBlendShape->FirstMaterial() : nullptr;

    // The callback holds a Ref to the mesh parent and nothing of the head, so it doesn't depend on
    // the head still existing and does nothing once the parent is gone.
    engine::Ref<engine::Transform> meshParent = _characterMeshParent;
    TavloCoroutine::CoroutineController::DoAfterFixedUpdate(
        [meshParent] {
            if (engine::Transform* parent = meshParent.Get())
                parent->SetLocalPosition(glm::vec3(0));
        },
        std::nullopt, true);

    // Has to follow the recording above, because each step of the closing tween places the eyes
    // relative to _initialEyesPos.
    CloseMouth(nullptr);
    UpdateTongueAngle();
}

void HeadBehaviour::Dispose() {
    if (_mouthTweener.IsActive())
        _mouthTweener.Kill();
}

// The tongue, head and material tweens have no stored handle, so they are found through the object
// they act on.
void HeadBehaviour::OnDestroy() {
    _mouthTweener.Kill();
    if (_tongue)
        engine::Tweens::Kill(_tongue.Get());
    if (_headTransform)
        engine::Tweens::Kill(_headTransform.Get());
    if (_material)
        engine::Tweens::Kill(_material);
}

float HeadBehaviour::MouthHeight() const {
    return _mouthBlendShape ? _mouthBlendShape->GetBlendShapeWeight(_mouthHeight) : 0.0f;
}

void HeadBehaviour::SetShape(int index, float weight) {
    if (FaceBlendShapes* face = _mouthBlendShape.Get())
        face->SetBlendShapeWeight(index, weight);
}

// The eyes travel with the mouth: at value 50 they stand halfway along _eyesMoveDir. The immediate
// path sets the shape and the eyes in this call; the smooth path takes half a second from the
// present height and moves the mouth point as well.
void HeadBehaviour::SetMouthHeight(float value, bool smooth) {
    if (!smooth) {
        SetShape(_mouthHeight, value);
        if (engine::Transform* eyes = _eyesParent.Get())
            eyes->SetLocalPosition(_initialEyesPos + _eyesMoveDir * (value / 100.0f));
        return;
    }
    engine::Ref<HeadBehaviour> self(this);
    engine::Tweens::Float(MouthHeight(), value, 0.5f, [self](float v) {
        HeadBehaviour* head = self.Get();
        if (!head)
            return;
        head->SetShape(_mouthHeight, v);
        const float h = v / 100.0f;
        if (engine::Transform* eyes = head->_eyesParent.Get())
            eyes->SetLocalPosition(head->_initialEyesPos + head->_eyesMoveDir * h);
        if (engine::Transform* mouth = head->_mouthPoint.Get())
            mouth->SetLocalPosition(head->_initialMouthPoint + head->_mouthMoveDir * h);
    }).SetTarget(this);
}

// Measured between local positions, so the scale of the parents doesn't enter into it, and the two
// points have to share a parent for the result to mean anything.
float HeadBehaviour::RetrieveMaxMouthDistance() const {
    if (!_lowerMouthPoint || !_upperMouthPoint)
        return 0.0f;
    return glm::distance(_lowerMouthPoint->LocalPosition(), _upperMouthPoint->LocalPosition());
}

// The weight is the food's size as a share of the lip distance: size 0.3 with lips 0.6 apart gives
// 0.3 / 0.6 * 100 = 50. It isn't capped, so food larger than the distance gives more than 100 and
// the mouth opens wider still.
void HeadBehaviour::OpenMouth(float openSize) {
    const float distance = RetrieveMaxMouthDistance();
    // Without lips the mouth has no size to open to; stay shut rather than divide by zero.
    const float target = distance > 0.0f ? openSize / distance * 100.0f : 0.0f;
    engine::Log::Infof("OpenSize{}", target);
    // Two live tweens would both write the mouth height on every step, so the old one goes first.
    _mouthTweener.Kill();
    engine::Ref<HeadBehaviour> self(this);
    _mouthTweener = engine::Tweens::Float(0.0f, target, 0.2f,
                                          [self](float v) {
                                              if (HeadBehaviour* head = self.Get())
                                                  head->SetMouthHeight(v, false);
                                          })
                        .SetEase(engine::Ease::Linear)
                        .SetTarget(this);
}

void HeadBehaviour::CloseMouth(std::function<void()> onClose) {
    _mouthTweener.Kill();
    engine::Ref<HeadBehaviour> self(this);
    _mouthTweener = engine::Tweens::Float(MouthHeight(), ClosedMouthWeight, 0.2f,
                                          [self](float v) {
                                              if (HeadBehaviour* head = self.Get())
                                                  head->SetMouthHeight(v, false);
                                          })
                        .SetEase(engine::Ease::Linear)
                        .OnComplete([onClose = std::move(onClose)] {
                            // Initialize passes no callback, and calling an empty std::function
                            // throws.
                            if (onClose)
                                onClose();
                        })
                        .SetTarget(this);
}

void HeadBehaviour::PlayEatingAnimation(int count) {
    _mouthTweener.Kill();
    // A yoyo loop is a single pass, there or back, so an even number of them ends at the starting
    // height. A count of 3 becomes 4, which is two openings and two closings; 4 stays 4.
    const int halfCycles = count % 2 == 0 ? count : count + 1;
    // Without a character the tween runs from the present height to itself, and the mouth stays
    // still.
    const float to = _character ? _character->Stat.MouthSize() : MouthHeight();
    engine::Ref<HeadBehaviour> self(this);
    _mouthTweener = engine::Tweens::Float(MouthHeight(), to, 0.4f,
                                          [self](float v) {
                                              if (HeadBehaviour* head = self.Get())
                                                  head->SetMouthHeight(v, false);
                                          })
                        .SetEase(engine::Ease::Linear)
                        .SetLoops(halfCycles, engine::LoopType::Yoyo)
                        .SetTarget(this);
}

// The limit falls by 3 degrees a level: 90 at level 0, 60 at level 10 and 30 at level 20. Nothing
// here follows the level by itself, so this has to be called again after an upgrade.
void HeadBehaviour::UpdateTongueAngle() {
    const float level = static_cast<float>(::Game::Scripts::Models::PlayerData::SpeedUpgradeLevel());
    if (engine::TailChain* tail = _tailAnimator.Get())
        tail->SetAngleLimit((1.0f - level / 20.0f) * 60.0f + 30.0f);
}

void HeadBehaviour::ToggleTongue(bool show) {
    if (engine::Transform* tongue = _tongue.Get())
        tongue->GetGameObject()->SetActive(show);
}

void HeadBehaviour::PlayTongueAnimation() {
    engine::Transform* tongue = _tongue.Get();
    if (!tongue)
        return;
    engine::Tweens::Kill(tongue);
    // The goal comes from the recorded scale, so starting again in the middle of a swing doesn't
    // make the tongue grow further.
    engine::Tweens::Scale(tongue, _initialToungueScale * 1.4f, 0.5f).SetLoops(-1, engine::LoopType::Yoyo);
}

void HeadBehaviour::StopTongueAnimation() {
    engine::Transform* tongue = _tongue.Get();
    if (!tongue)
        return;
    engine::Tweens::Kill(tongue);
    // The loop can be stopped at any point of its swing, so the tongue is eased back instead of
    // snapping.
    engine::Tweens::Scale(tongue, _initialToungueScale, 0.5f);
}

void HeadBehaviour::ToggleTrail(bool show) {
    if (engine::TrailRenderer* trail = _trail.Get())
        trail->GetGameObject()->SetActive(show);
}

void HeadBehaviour::PlayScaleAnimation() {
    engine::Transform* head = _headTransform.Get();
    if (!head)
        return;
    engine::Tweens::Scale(head, 1.1f, 0.4f).SetLoops(-1, engine::LoopType::Yoyo);
}

void HeadBehaviour::StopScaleAnimation() {
    engine::Transform* head = _headTransform.Get();
    if (!head)
        return;
    engine::Tweens::Kill(head);
    // The resting size of the head is taken to be 1; unlike the tongue's, it isn't recorded.
    head->SetLocalScale(glm::vec3(1));
}

void HeadBehaviour::PlayHighLight() {
    if (!_material)
        return;
    engine::Tweens::Kill(_material);
    // Starting from black makes each pulse run between no glow and full red, whatever colour an
    // earlier pulse had reached.
    _material->SetColor(EmissionColor, engine::Color::Black());
    engine::Tweens::MaterialColor(_material, EmissionColor, engine::Color::Red(), 0.3f)
        .SetLoops(-1, engine::LoopType::Yoyo);
}

void HeadBehaviour::StopHighLight() {
    if (!_material)
        return;
    engine::Tweens::Kill(_material);
    _material->SetColor(EmissionColor, engine::Color::Black());
}

// Closing squeezes the mouth to a tenth of its opening, or to the 0.05 floor, without touching the
// height weight. EmptyMouth therefore brings the earlier opening back.
void HeadBehaviour::FillMouth() {
    SetShape(_mouthClose, 100.0f);
    SetShape(_cheeks, 100.0f);
}

void HeadBehaviour::EmptyMouth() {
    SetShape(_mouthClose, 0.0f);
    SetShape(_cheeks, 0.0f);
}

// The Ref is taken by value because the coroutine lives on after the call that started it. Each
// pass turns the eye to a random angle within 40 degrees on every axis and waits for that turn to
// finish; the loop ends when the eye is gone.
engine::Routine HeadBehaviour::LookRoutine(engine::Ref<engine::Transform> eye) {
    while (eye) {
        const glm::vec3 angles(engine::Random::Range(-40.0f, 40.0f), engine::Random::Range(-40.0f, 40.0f),
                               engine::Random::Range(-40.0f, 40.0f));
        engine::Tweens::Kill(eye.Get());
        engine::Tween turn =
            engine::Tweens::LocalRotate(eye.Get(), angles, engine::Random::Range(0.3f, 0.6f));
        NOMFARE_YIELD_WAIT(turn.WaitForCompletion());
    }
}

void HeadBehaviour::PlayLookAnimation() {
    // Without this a second call would overwrite the handles and leave the earlier routines
    // turning the same eyes.
    StopEyeAnimation();
    if (_leftEye)
        _leftLookRoutine = StartCoroutine(LookRoutine(_leftEye));
    if (_rightEye)
        _rightLookRoutine = StartCoroutine(LookRoutine(_rightEye));
}

// The routines are stopped before the tweens are killed, since a routine still running could start
// another turn after the reset.
void HeadBehaviour::StopEyeAnimation() {
    if (_leftLookRoutine.Running())
        StopCoroutine(_leftLookRoutine);
    if (_rightLookRoutine.Running())
        StopCoroutine(_rightLookRoutine);
    for (engine::Transform* eye : {_leftEye.Get(), _rightEye.Get()}) {
        if (!eye)
            continue;
        engine::Tweens::Kill(eye);
        // The quaternion takes w first, so this is the identity rotation.
        eye->SetLocalRotation(glm::quat(1, 0, 0, 0));
    }
}

}  // namespace Game::Scripts::Character
