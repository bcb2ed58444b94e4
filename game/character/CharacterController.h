#pragma once
// The playable character's rules: whether it may eat an item, the belly's fill and its full
// state, the level's progress and the unlocking of the next level, the upgrades applied to its
// attributes, the switch between animation and active ragdoll, and its reactions to the
// exchange and upgrade areas. The head moves, eats and enters areas; the body hangs below it.

#include <functional>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/anim/ActiveRagdoll.h"
#include "engine/content/Prefab.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/event/Event.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/tween/InlineFunction.h"
#include "engine/tween/Tween.h"
#include "game/character/AreaSeams.h"
#include "game/character/CharacterStat.h"
#include "game/character/EdibleType.h"
#include "game/flow/AnimationType.h"

namespace Game::Scripts::Character {
class CharacterBehaviour;
class EdibleBehaviour;
class HeadBehaviour;
class NavigationBehaviour;
}  // namespace Game::Scripts::Character

namespace Game::Scripts::Economy {
class CollectableCoinBehaviour;
}

namespace Protokit::Game::Scripts::Controllers {

using ::Game::Scripts::Character::AnimationType;
using ::Game::Scripts::Character::EdibleBehaviour;
using ::Game::Scripts::Character::EdibleType;
using ::Game::Scripts::Character::ExchangeAreaSeam;
using ::Game::Scripts::Character::NextLevelAreaSeam;
using ::Game::Scripts::Character::UpgradeAreaSeam;

class CharacterController : public engine::Component {
public:
    // An edible has finished being swallowed.
    engine::Event<EdibleBehaviour*> ItemEaten;
    // The belly has become full.
    engine::Event<> CapacityFull;
    // The character left the exchange area.
    engine::Event<> ExitExchangeArea;
    // Kinds of the swallowed items, oldest first; the exchange consumes it from the front.
    std::vector<EdibleType> EatenItemList;

    // Scene values of the character template.
    float _nextLevelLimit = 0.8f;
    std::vector<engine::Ref<engine::ConfigurableJoint>> _lockedJoints;
    std::vector<engine::Ref<engine::ConfigurableJoint>> _limitedJoints;
    std::vector<engine::Ref<engine::ConfigurableJoint>> _armJoints;
    int _eatingTryLimit = 3;
    const engine::Prefab* _eatParticle = nullptr;
    int _fullMessageLimit = 5;
    engine::Ref<engine::Transform> _eyesMeshParent;

    bool IsCharacterInExchangeArea = false;

    Data::CharacterStat Stat;

    ~CharacterController() override;

    bool CanMove() const { return _canMove; }
    void SetCanMove(bool canMove) { _canMove = canMove; }
    bool NextLevelUnlocked() const { return _nextLevelUnlocked; }
    bool IsCapacityFilled() const { return _isCapacityFilled; }
    bool IsInitialized() const { return _isInitialized; }
    float Progress() const { return _progress; }
    float EatenCalorie() const { return _eatenCalorie; }
    int EatenItemCount() const { return _eatenItemCount; }
    int EatingTryCount() const { return _eatingTryCount; }
    int FullMessageCounter() const { return _fullMessageCounter; }
    bool AddConstantForce() const { return _addConstantForce; }
    // The head's world position.
    glm::vec3 Position() const;

    ::Game::Scripts::Character::CharacterBehaviour* Body() const;
    ::Game::Scripts::Character::HeadBehaviour* Head() const;
    engine::ActiveRagdoll* Puppet() const { return _puppet.Get(); }
    ::Game::Scripts::Character::NavigationBehaviour* Navigation() const { return _navigation.Get(); }

    virtual void Initialize(NextLevelAreaSeam* nextLevelArea, UpgradeAreaSeam* upgradeArea,
                            ExchangeAreaSeam* exchangeArea);
    virtual void Dispose();
    void Update() override {}
    void FixedUpdate() override {}
    // Called when the edible touches the head; true when it is being swallowed.
    // What Eat calls once the item is swallowed; a callable of up to 24 bytes (a handle to the
    // item) is held in place, so a swallow allocates nothing for it.
    using EatenCallback = engine::InlineFunction<void(), 24>;
    virtual bool Eat(EdibleBehaviour* edible, EatenCallback onEaten);
    virtual void OnLevelCompleted(bool success);
    virtual void SpeedUpgraded(int level);
    virtual void EnteredExchangeArea(ExchangeAreaSeam* area, std::function<void()> onReadyToStart);
    virtual void OnUpgradeAreaEnter(UpgradeAreaSeam* area);
    virtual void RegisterEvents();
    virtual void UnregisterEvents();

    // Whether the mouth should open for this edible.
    bool CanEat(EdibleBehaviour* edible);
    void OnExitExchangeArea();
    void ChangeAnimation(AnimationType type);
    void CheckNextLevelLockState();
    void ShowUpgradeArea();
    void Move() { _canMove = true; }
    void Stop() { _canMove = false; }
    void ToggleCapacityFullAnimation(bool toggle);
    void Navigate(engine::Transform* target);
    void ToggleNavigation(bool show);
    // True, and the count starts again, once the failed attempts have reached the limit.
    bool IsReachedEatingTryLimit();
    void TestUnlockLevel() { _nextLevelUnlocked = true; }
    bool Collect(::Game::Scripts::Economy::CollectableCoinBehaviour* coin);
    void PlayUpgradeParticle();
    void MouthUpgraded(int level);
    void CapacityUpgraded(int level);

    void OnDestroy() override;

protected:
    void SetUpgrades();
    void CheckCapacity();
    void CheckProgress();
    void OnCalorieChanged(float oldValue, float newValue);
    void OnMouthSizeChanged(float oldValue, float newValue);
    void ToggleMuscles(bool on);
    void TogglePuppetHandMuscles(bool toggle);
    void ToggleArmJoints(bool limited);
    void ToggleAnimation(bool animated);
    void PlayEatParticle(const EdibleBehaviour& edible);

    bool _isCapacityFilled = false;
    bool _canEat = false;
    bool _nextLevelUnlocked = false;
    int _fullMessageCounter = 0;
    int _eatenItemCount = 0;
    bool _canMove = false;
    bool _isInitialized = false;
    mutable engine::Ref<::Game::Scripts::Character::CharacterBehaviour> _body;
    mutable engine::Ref<::Game::Scripts::Character::HeadBehaviour> _head;
    float _progress = 0.0f;
    float _eatenCalorie = 0.0f;
    engine::Ref<engine::ActiveRagdoll> _puppet;
    bool _addConstantForce = false;
    glm::vec3 _initialPos{0};
    engine::Ref<NextLevelAreaSeam> _nextLevelArea;
    engine::Ref<UpgradeAreaSeam> _upgradeArea;
    engine::Ref<ExchangeAreaSeam> _exchangeArea;
    engine::Ref<::Game::Scripts::Character::NavigationBehaviour> _navigation;
    bool _upgradeNavigationShown = false;
    int _eatingTryCount = 0;

private:
    void KillOwnTweens();

    engine::Tween _jointLockCall;
    engine::Tween _mappingTween;
    engine::Tween _mouthSizeTween;
    std::vector<engine::Sequence> _swallows;
    engine::EventToken _levelCompletedToken{};
    engine::EventToken _speedToken{};
    engine::EventToken _mouthToken{};
    engine::EventToken _capacityToken{};
    engine::EventToken _calorieToken{};
    engine::EventToken _mouthSizeToken{};
    bool _registered = false;
};

}  // namespace Protokit::Game::Scripts::Controllers
