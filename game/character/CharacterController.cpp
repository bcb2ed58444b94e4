/*
 * Books each eaten item against the belly and the level, and lets the stat's change events drive
 * the visible reactions. Initialize finds the parts, subscribes, then loads the upgrade levels, so
 * those first stat changes already reach the handlers. Eat raises the calories, records progress
 * and starts a swallow whose completion raises ItemEaten. The _isCapacityFilled flag links eating,
 * the full pose and the return from animation to ragdoll. Dispose ends the subscriptions;
 * OnDestroy also kills the controller's stored tweens.
 */
#include "game/character/CharacterController.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/Tweens.h"
#include "game/character/BodyFollower.h"
#include "game/character/CharacterBehaviour.h"
#include "game/character/CharacterSeams.h"
#include "game/character/EdibleBaseBehaviour.h"
#include "game/character/EdibleBehaviour.h"
#include "game/character/HeadBehaviour.h"
#include "game/character/NavigationBehaviour.h"
#include "game/flow/PlayerData.h"
#include "game/flow/UpgradeEffects.h"
#include "runtime/pool/OrvObjectPoolManager.h"

namespace Protokit::Game::Scripts::Controllers {

using ::Game::Scripts::Character::BodyFollower;
using ::Game::Scripts::Character::CameraType;
using ::Game::Scripts::Character::CharacterBehaviour;
using ::Game::Scripts::Character::CharacterSeams;
using ::Game::Scripts::Character::EdibleBaseBehaviour;
using ::Game::Scripts::Character::HeadBehaviour;
using ::Game::Scripts::Character::IkTarget;
using ::Game::Scripts::Character::InfoType;
using ::Game::Scripts::Character::NavigationBehaviour;
using ::Game::Scripts::Models::PlayerData;
using ::Game::Scripts::Models::UpgradeEffects;
using Plugins::OrvObjectPool::OrvObjectPoolManager;

namespace {
// Fill at which the belly counts as full: with a capacity of 200, 198 is enough.
constexpr float FullFraction = 0.99f;
constexpr float SwallowSeconds = 0.3f;

void SetAngularMotion(engine::ConfigurableJoint* joint, engine::ConfigurableJointMotion motion) {
    joint->SetAngularXMotion(motion);
    joint->SetAngularYMotion(motion);
    joint->SetAngularZMotion(motion);
}
}  // namespace

CharacterController::~CharacterController() = default;

void CharacterController::OnDestroy() {
    if (_registered)
        UnregisterEvents();
    KillOwnTweens();
}

void CharacterController::KillOwnTweens() {
    _jointLockCall.Kill();
    _mappingTween.Kill();
    _mouthSizeTween.Kill();
    for (engine::Sequence& swallow : _swallows)
        swallow.Kill();
    _swallows.clear();
}

// Falls back to the controller's own position when no head is found. The two differ in play, since
// OnMouthSizeChanged holds the controller at its starting x and z.
glm::vec3 CharacterController::Position() const {
    HeadBehaviour* head = Head();
    return head ? head->GetTransform()->Position() : GetTransform()->Position();
}

CharacterBehaviour* CharacterController::Body() const {
    // Cached after the first successful search; one that finds nothing is repeated on the next
    // call.
    if (!_body)
        _body = GetComponentInChildren<CharacterBehaviour>(true);
    return _body.Get();
}

HeadBehaviour* CharacterController::Head() const {
    if (!_head)
        _head = GetComponentInChildren<HeadBehaviour>(true);
    return _head.Get();
}

void CharacterController::Initialize(NextLevelAreaSeam* nextLevelArea, UpgradeAreaSeam* upgradeArea,
                                     ExchangeAreaSeam* exchangeArea) {
    if (_isInitialized)
        return;
    _nextLevelUnlocked = false;
    // OnMouthSizeChanged places the controller relative to this point, so it has to be stored
    // before SetUpgrades changes the mouth size.
    _initialPos = GetTransform()->Position();
    _addConstantForce = true;
    _nextLevelArea = nextLevelArea;
    _upgradeArea = upgradeArea;
    _exchangeArea = exchangeArea;
    _navigation = GetComponentInChildren<NavigationBehaviour>(true);
    _puppet = GetComponentInChildren<engine::ActiveRagdoll>(true);

    ToggleMuscles(false);

    if (CharacterBehaviour* body = Body())
        body->Initialize();
    if (HeadBehaviour* head = Head()) {
        head->Initialize(this);
        head->GetTransform()->SetForward(glm::vec3(0, 0, -1));
    }

    // The joints settle into their rest pose first, then lose their freedom.
    engine::Ref<CharacterController> self(this);
    _jointLockCall = engine::Tweens::DelayedCall(
        0.1f,
        [self] {
            CharacterController* controller = self.Get();
            if (!controller)
                return;
            for (auto& joint : controller->_lockedJoints)
                if (joint)
                    SetAngularMotion(joint.Get(), engine::ConfigurableJointMotion::Locked);
            for (auto& joint : controller->_limitedJoints)
                if (joint)
                    SetAngularMotion(joint.Get(), engine::ConfigurableJointMotion::Limited);
        },
        true);

    RegisterEvents();
    SetUpgrades();
    _isInitialized = true;
}

void CharacterController::Dispose() {
    UnregisterEvents();
    if (CharacterBehaviour* body = Body())
        body->Dispose();
    if (HeadBehaviour* head = Head())
        head->Dispose();
    _isInitialized = false;
    _eatenCalorie = 0;
}

void CharacterController::RegisterEvents() {
    // Keeps one subscription per event however often this is called; a second Add would overwrite
    // the token needed to remove the first.
    if (_registered)
        return;
    _registered = true;
    _calorieToken = Stat.CalorieChanged.Add(this, &CharacterController::OnCalorieChanged);
    _mouthSizeToken = Stat.MouthSizeChanged.Add(this, &CharacterController::OnMouthSizeChanged);
    CharacterSeams& seams = CharacterSeams::Of(GetWorld());
    // Pointers to virtual methods dispatch virtually, so an override of OnLevelCompleted or
    // SpeedUpgraded is the one called.
    _levelCompletedToken = seams.LevelCompleted.Add(this, &CharacterController::OnLevelCompleted);
    _speedToken = seams.SpeedUpgraded.Add(this, &CharacterController::SpeedUpgraded);
    _mouthToken = seams.MouthUpgraded.Add(this, &CharacterController::MouthUpgraded);
    _capacityToken = seams.CapacityUpgraded.Add(this, &CharacterController::CapacityUpgraded);
}

void CharacterController::UnregisterEvents() {
    if (!_registered)
        return;
    _registered = false;
    Stat.CalorieChanged.Remove(_calorieToken);
    Stat.MouthSizeChanged.Remove(_mouthSizeToken);
    CharacterSeams& seams = CharacterSeams::Of(GetWorld());
    seams.LevelCompleted.Remove(_levelCompletedToken);
    seams.SpeedUpgraded.Remove(_speedToken);
    seams.MouthUpgraded.Remove(_mouthToken);
    seams.CapacityUpgraded.Remove(_capacityToken);
}

// Sets each attribute outright from the saved level, unlike SpeedUpgraded and MouthUpgraded, which
// add one step to the present value.
void CharacterController::SetUpgrades() {
    // In float arithmetic, which cannot overflow for any stored level; the stat clamps the result.
    Stat.SetCapacity(static_cast<float>(PlayerData::CapacityUpgradeLevel()) *
                     UpgradeEffects::CapacityPerLevel);
    Stat.SetSpeed(static_cast<float>(PlayerData::SpeedUpgradeLevel()) + UpgradeEffects::SpeedBase);
    Stat.SetMouthSize(static_cast<float>(PlayerData::MouthUpgradeLevel()) *
                      UpgradeEffects::MouthSizePerLevel);
}

void CharacterController::SpeedUpgraded(int level) {
    (void)level;
    PlayUpgradeParticle();
    // Agrees with the sum in SetUpgrades while SpeedPerLevel is 1, since that sum counts each
    // level as one unit.
    Stat.SetSpeed(Stat.Speed() + UpgradeEffects::SpeedPerLevel);
    if (HeadBehaviour* head = Head())
        head->UpdateTongueAngle();
}

void CharacterController::MouthUpgraded(int level) {
    (void)level;
    PlayUpgradeParticle();
    Stat.SetMouthSize(Stat.MouthSize() + UpgradeEffects::MouthSizePerLevel);
}

void CharacterController::CapacityUpgraded(int level) {
    (void)level;
    PlayUpgradeParticle();
    ToggleCapacityFullAnimation(false);
    // Recomputed from the saved level rather than stepped, so the stored level must already be the
    // new one when this event is raised.
    Stat.SetCapacity(static_cast<float>(PlayerData::CapacityUpgradeLevel()) *
                     UpgradeEffects::CapacityPerLevel);
}

// More than a query: refusing for lack of room marks the belly full and counts towards the
// message, and accepting clears the failed attempts. An item exactly as large as the mouth still
// fits.
bool CharacterController::CanEat(EdibleBehaviour* edible) {
    if (!edible || Stat.MouthSize() < edible->Size())
        return false;
    // Stricter than Eat: at 95 of 100 an item of 10 is refused here because 105 exceeds the
    // capacity, and the belly is declared full. Eat would take the same item, since 0.95 is below
    // FullFraction.
    if (Stat.Calorie() + edible->Calorie() > Stat.Capacity()) {
        CheckCapacity();
        // With the default limit of 5, the fifth refusal shows the message and the count starts
        // over.
        if (++_fullMessageCounter >= _fullMessageLimit) {
            _fullMessageCounter = 0;
            CharacterSeams::Call(CharacterSeams::Of(GetWorld()).ShowNotification, std::string("I'm Full"),
                                 false);
        }
        return false;
    }
    _eatingTryCount = 0;
    _canEat = true;
    return true;
}

// Calories, kind and progress are booked at once, while ItemEaten and onEaten wait for the swallow
// to end. After a return of false, onEaten is not called.
bool CharacterController::Eat(EdibleBehaviour* edible, EatenCallback onEaten) {
    if (!edible)
        return false;
    if (Stat.MouthSize() < edible->Size()) {
        ++_eatingTryCount;
        return false;
    }
    const float newCalorie = Stat.Calorie() + edible->Calorie();
    engine::Log::Infof("NewCalorie{}Capacity{}", newCalorie, Stat.Capacity());
    // Judged on the fill before this item, so the last one may overfill the belly.
    if (Stat.Calorie() / Stat.Capacity() >= FullFraction) {
        CheckCapacity();
        return false;
    }
    ++_eatenItemCount;
    Stat.SetCalorie(newCalorie);
    EatenItemList.push_back(edible->Type);
    _eatenCalorie += edible->Calorie();

    const int total = EdibleBaseBehaviour::TotalObjectCount;
    if (total > 0) {
        // The factors of 100 cancel out, leaving a plain fraction: 40 of 50 items give 4000 / 50 /
        // 100 = 0.8, which meets the default _nextLevelLimit.
        _progress = (static_cast<float>(_eatenItemCount) * 100.0f / static_cast<float>(total)) / 100.0f;
    } else {
        // A level that never counted its edibles cannot measure progress; keep it where it was.
        engine::Log::Error("Edible eaten but the level counted no edibles");
    }
    engine::Log::Infof("eatenCount: {0},  total: {1}, progress: {2}, pr: {3}", _eatenItemCount, total,
                       total > 0 ? static_cast<float>(_eatenItemCount) / static_cast<float>(total) : 0.0f,
                       _progress);
    CheckProgress();

    engine::Transform* target = edible->GetTransform();
    HeadBehaviour* head = Head();
    engine::Transform* mouth = head ? head->MouthPoint() : nullptr;
    const glm::vec3 mouthPosition = mouth ? mouth->Position() : Position();
    // The item may be destroyed during the 0.3 seconds of the swallow, so the completion holds a
    // handle to it and not the pointer.
    engine::Ref<EdibleBehaviour> eaten(edible);
    engine::Tween move = engine::Tweens::Move(target, mouthPosition, SwallowSeconds);
    // The controller is named by a plain pointer: its swallows are killed (with no completion)
    // when it is destroyed, so this never runs after it has gone. That keeps the capture small
    // enough to be held inside the tween.
    auto swallowed = [this, eaten, onEaten = std::move(onEaten)] {
        EdibleBehaviour* item = eaten.Get();
        // Listeners receive null when the item has gone in the meantime.
        ItemEaten.Raise(item);
        if (onEaten)
            onEaten();
        if (item)
            PlayEatParticle(*item);
        if (HeadBehaviour* h = Head())
            h->CloseMouth([] {});
    };
    // Fails the build if another capture makes the lambda too large for the tween's own storage.
    static_assert(engine::TweenCallback::StoresInPlace<decltype(swallowed)>());
    move.OnComplete(std::move(swallowed));
    engine::Sequence sequence = engine::Tweens::NewSequence();
    // Join runs the move alongside the shrink; both last SwallowSeconds, so the item vanishes as
    // it reaches the mouth.
    sequence.Append(engine::Tweens::Scale(target, 0.0f, SwallowSeconds)).Join(move);
    sequence.SetTarget(edible);
    std::erase_if(_swallows, [](const engine::Sequence& t) { return !t.IsActive(); });
    _swallows.push_back(sequence);
    return true;
}

void CharacterController::PlayEatParticle(const EdibleBehaviour& edible) {
    if (!_eatParticle)
        return;
    // Handed out at the scene's root it carries its template's scale; under the character it keeps
    // that scale locally, so a scaled character does not shrink or grow the burst.
    engine::GameObject* burst = OrvObjectPoolManager::Spawn(_eatParticle);
    if (!burst)
        return;
    const glm::vec3 templateScale = burst->GetTransform()->LocalScale();
    burst->GetTransform()->SetParent(GetTransform(), true);
    burst->GetTransform()->SetLocalScale(templateScale);
    engine::ParticleSystem* particle = burst->GetComponent<engine::ParticleSystem>();
    if (particle)
        particle->Main().startColor = engine::MinMaxColor(edible.FragmentColor());
    HeadBehaviour* head = Head();
    if (head && head->MouthPoint())
        burst->GetTransform()->SetPosition(head->MouthPoint()->Position());
    // Without a particle system the delay is zero, so the object goes back to the pool as soon as
    // the call fires.
    const float duration = particle ? particle->Main().Duration() : 0.0f;
    if (particle)
        particle->Play(true);
    // This call is not among the tweens killed with the controller, so it captures only a handle
    // to the burst.
    engine::Ref<engine::GameObject> handle(burst);
    engine::Tweens::DelayedCall(duration, [handle] {
        if (engine::GameObject* object = handle.Get())
            OrvObjectPoolManager::Recycle(object);
    });
}

// Runs the reactions to a full belly once per filling. OnCalorieChanged clears the flag when the
// fill drops, which arms them again.
void CharacterController::CheckCapacity() {
    if (_isCapacityFilled) {
        engine::Log::Info("TryCount: " + std::to_string(_eatingTryCount));
        return;
    }
    // Set before anything is raised, so a CapacityFull listener that leads back here stops at the
    // check above.
    _isCapacityFilled = true;
    ToggleCapacityFullAnimation(true);
    CapacityFull.Raise();
    CharacterSeams::Call(CharacterSeams::Of(GetWorld()).SetInfoPanel, InfoType::CapacityFull);
    if (NavigationBehaviour* arrow = _navigation.Get(); arrow && _exchangeArea)
        arrow->SetTarget(_exchangeArea->NavigationTarget());
    // A full belly ends the running progress step however it filled (at 99 %, or an item that
    // would overflow it): emptying it starts the next one.
    CharacterSeams::Call(CharacterSeams::Of(GetWorld()).StopProgress, 1);
}

void CharacterController::OnCalorieChanged(float oldValue, float newValue) {
    (void)oldValue;
    (void)newValue;
    const float fill = Stat.Calorie() / Stat.Capacity();
    if (!_isCapacityFilled && fill >= FullFraction) {
        CheckCapacity();
    } else if (fill <= FullFraction) {
        // Only a belly that was full restarts the progress step, while the pose reset below runs
        // on each change that ends here. With a capacity of 200, a change to 190 gives 0.95 and
        // does so.
        if (_isCapacityFilled)
            CharacterSeams::Call(CharacterSeams::Of(GetWorld()).StartProgress);
        _isCapacityFilled = false;
        ToggleCapacityFullAnimation(false);
    }
}

void CharacterController::CheckProgress() {
    CharacterSeams::Call(CharacterSeams::Of(GetWorld()).SetProgress, _progress);
    // The flag lets the panel, the area and the arrow change only at the first crossing; later
    // items just report progress. TestUnlockLevel sets the same flag and so skips this block.
    if (_progress >= _nextLevelLimit && !_nextLevelUnlocked) {
        _nextLevelUnlocked = true;
        CharacterSeams::Call(CharacterSeams::Of(GetWorld()).SetInfoPanel, InfoType::NextLevelUnlocked);
        if (NextLevelAreaSeam* area = _nextLevelArea.Get()) {
            area->GetGameObject()->SetActive(true);
            if (NavigationBehaviour* arrow = _navigation.Get())
                arrow->SetTarget(area->NavigationTarget());
        }
    }
}

// Points the arrow back at the next level once that is open, for instance after CheckCapacity has
// turned it to the exchange area.
void CharacterController::CheckNextLevelLockState() {
    if (!_nextLevelUnlocked)
        return;
    if (NavigationBehaviour* arrow = _navigation.Get(); arrow && _nextLevelArea)
        arrow->SetTarget(_nextLevelArea->NavigationTarget());
}

void CharacterController::ShowUpgradeArea() {
    if (_upgradeNavigationShown)
        return;
    _upgradeNavigationShown = true;
    if (_upgradeArea)
        Navigate(_upgradeArea->NavigationTarget());
}

void CharacterController::Navigate(engine::Transform* target) {
    if (NavigationBehaviour* arrow = _navigation.Get())
        arrow->SetTarget(target);
}

void CharacterController::ToggleNavigation(bool show) {
    if (NavigationBehaviour* arrow = _navigation.Get())
        arrow->Toggle(show);
}

bool CharacterController::IsReachedEatingTryLimit() {
    if (_eatingTryCount >= _eatingTryLimit) {
        // With the default limit of 3, a caller gets true once for three items refused by Eat for
        // their size. CanEat also clears the count when it accepts an item.
        _eatingTryCount = 0;
        return true;
    }
    return false;
}

bool CharacterController::Collect(::Game::Scripts::Economy::CollectableCoinBehaviour* coin) {
    (void)coin;
    return true;
}

void CharacterController::PlayUpgradeParticle() {
    if (UpgradeAreaSeam* area = _upgradeArea.Get())
        area->PlayUpgradeParticle();
}

// When full, the tongue is put away, arm and hand muscles get weight 1, hand IK blends in over
// half a second and the arm joints are freed for it. OnCalorieChanged may pass false many times in
// a row, so repeating a state must stay harmless.
void CharacterController::ToggleCapacityFullAnimation(bool toggle) {
    HeadBehaviour* head = Head();
    if (head)
        head->ToggleTongue(!toggle);
    TogglePuppetHandMuscles(toggle);
    if (CharacterBehaviour* body = Body())
        if (auto* ik = body->GetPolyIk())
            ik->ToggleSmooth(IkTarget::Hands, toggle, 0.5f, true);
    ToggleArmJoints(!toggle);
    if (!head)
        return;
    if (toggle) {
        head->PlayHighLight();
        head->PlayScaleAnimation();
        head->FillMouth();
    } else {
        head->StopHighLight();
        head->StopScaleAnimation();
        head->EmptyMouth();
    }
}

void CharacterController::ToggleMuscles(bool on) {
    if (engine::ActiveRagdoll* puppet = _puppet.Get())
        puppet->SetAllMuscleWeights(on ? 1.0f : 0.0f);
}

void CharacterController::TogglePuppetHandMuscles(bool toggle) {
    engine::ActiveRagdoll* puppet = _puppet.Get();
    if (!puppet)
        return;
    const float weight = toggle ? 1.0f : 0.0f;
    puppet->SetMuscleWeights(engine::MuscleGroup::Arm, weight);
    puppet->SetMuscleWeights(engine::MuscleGroup::Hand, weight);
}

void CharacterController::ToggleArmJoints(bool limited) {
    for (auto& joint : _armJoints)
        if (joint)
            SetAngularMotion(joint.Get(), limited ? engine::ConfigurableJointMotion::Limited
                                                  : engine::ConfigurableJointMotion::Free);
}

void CharacterController::OnMouthSizeChanged(float oldValue, float newValue) {
    oldValue = std::max(oldValue, 5.0f);
    _mouthSizeTween.Kill();
    engine::Ref<CharacterController> self(this);
    _mouthSizeTween =
        engine::Tweens::Float(oldValue / 5.0f / 10.0f, newValue / 5.0f / 10.0f, 0.2f, [self](float v) {
            CharacterController* controller = self.Get();
            if (!controller)
                return;
            const glm::vec3 p = controller->_initialPos;
            // The height is worked out from the stored start, so successive upgrades do not
            // compound. BodyFollower multiplies its offset by its head's local scale, so the
            // body's distance grows too.
            controller->GetTransform()->SetPosition({p.x, p.y * (1 + v), p.z});
            if (HeadBehaviour* head = controller->Head())
                head->GetTransform()->SetLocalScale(glm::vec3(1 + v));
            if (engine::Transform* eyes = controller->_eyesMeshParent.Get())
                eyes->SetLocalScale(glm::vec3(1 + v));
        }).SetEase(engine::Ease::Linear);
}

// None means a return to the ragdoll; any other type hands the body to the animator. The switch
// comes first, because for None it requests Idle itself before None is passed on.
void CharacterController::ChangeAnimation(AnimationType type) {
    ToggleAnimation(type != AnimationType::None);
    if (CharacterBehaviour* body = Body())
        if (auto* animation = body->Animation())
            animation->ChangeAnimation(type);
}

void CharacterController::ToggleAnimation(bool animated) {
    engine::ActiveRagdoll* puppet = _puppet.Get();
    auto* ik = Body() ? Body()->GetPolyIk() : nullptr;
    // The animated body stands on the floor; the ragdoll hangs from the neck.
    if (CharacterBehaviour* body = Body())
        if (auto* follower = body->GetGameObject()->GetComponent<BodyFollower>())
            follower->standing = animated;
    // Ends the previous blend; the new one starts from the current mapping weight, so switching
    // back halfway does not jump.
    _mappingTween.Kill();
    auto tweenMapping = [this, puppet](float to) {
        if (!puppet)
            return;
        engine::Ref<engine::ActiveRagdoll> ragdoll(puppet);
        _mappingTween = engine::Tweens::Float(puppet->MappingWeight(), to, 0.5f, [ragdoll](float v) {
            if (engine::ActiveRagdoll* r = ragdoll.Get())
                r->SetMappingWeight(v);
        });
    };
    if (animated) {
        _addConstantForce = false;
        // Fades out the ragdoll's hold on the visible pose. IK goes off as well, so that it does
        // not pull the limbs away from the animation.
        tweenMapping(0.0f);
        if (ik)
            ik->Toggle(IkTarget::All, false, true);
        return;
    }
    _addConstantForce = true;
    if (CharacterBehaviour* body = Body())
        if (auto* animation = body->Animation())
            animation->ChangeAnimation(AnimationType::Idle);
    tweenMapping(1.0f);
    // Entering the animated state switched all IK off, so a belly that is still full needs its
    // hand IK back.
    if (_isCapacityFilled && ik)
        ik->Toggle(IkTarget::Hands, true, true);
}

void CharacterController::EnteredExchangeArea(ExchangeAreaSeam* area, std::function<void()> onReadyToStart) {
    ChangeAnimation(AnimationType::Running);
    CharacterSeams::Call(CharacterSeams::Of(GetWorld()).ChangeCamera, CameraType::AreaCamera);
    // Set before the callback, which therefore already sees the character as inside. The callback
    // runs at once and does not wait for the head's 0.2 second move to the enter point.
    IsCharacterInExchangeArea = true;
    if (onReadyToStart)
        onReadyToStart();
    HeadBehaviour* head = Head();
    engine::Transform* enter = area ? area->EnterPoint() : nullptr;
    if (head && enter) {
        engine::Tweens::Move(head->GetTransform(), enter->Position(), 0.2f);
        engine::Tweens::RotateQuaternion(head->GetTransform(), enter->Rotation(), 0.2f);
    }
}

void CharacterController::OnExitExchangeArea() {
    ChangeAnimation(AnimationType::None);
    CharacterSeams::Call(CharacterSeams::Of(GetWorld()).ChangeCamera, CameraType::FollowCamera);
    // Cleared before ExitExchangeArea is raised, so its listeners find the character outside.
    IsCharacterInExchangeArea = false;
    if (HeadBehaviour* head = Head())
        head->ToggleTrail(true);
    ExitExchangeArea.Raise();
}

// Like entering the exchange area, but with a slower move and no camera change or inside flag.
// With no area or enter point, only the animation changes.
void CharacterController::OnUpgradeAreaEnter(UpgradeAreaSeam* area) {
    ChangeAnimation(AnimationType::Idle);
    HeadBehaviour* head = Head();
    engine::Transform* enter = area ? area->EnterPoint() : nullptr;
    if (head && enter) {
        engine::Tweens::Move(head->GetTransform(), enter->Position(), 0.5f);
        engine::Tweens::RotateQuaternion(head->GetTransform(), enter->Rotation(), 0.5f);
    }
}

// Does nothing here; derived classes can override it and are reached through the LevelCompleted
// subscription.
void CharacterController::OnLevelCompleted(bool success) {
    (void)success;
}

}  // namespace Protokit::Game::Scripts::Controllers
