/*
 * Steers the head from pointer and joystick, and takes control away during the scripted parts of a
 * level. Pointer events only set a flag; FixedUpdate reads it, turns and moves the head, and after
 * the next-level area is entered walks it to the final target and raises Complete. Input goes off
 * in the exchange area, on that last walk and at the end of the level, and EnableInput brings it
 * back. Two one-time subscriptions, for the end of an exchange and for the touch that ends an
 * upgrade stop, are tracked by flags so that each is removed once.
 */
#include "game/character/PlayerController.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/core/ClassState.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Tweens.h"
#include "game/character/CharacterSeams.h"
#include "game/character/HeadBehaviour.h"
#include "game/flow/PlayerData.h"

namespace Protokit::Game::Scripts::Controllers {

using ::Game::Scripts::Character::CharacterSeams;
using ::Game::Scripts::Character::HeadBehaviour;
using ::Game::Scripts::Character::TutorialType;
using ::Game::Scripts::Models::PlayerData;

namespace {
constexpr float DeadZone = 0.1f;
constexpr float WallProbeLength = 0.7f;
constexpr float FinalWalkSpeed = 4.0f;
}  // namespace

void PlayerController::Initialize(NextLevelAreaSeam* nextLevelArea, UpgradeAreaSeam* upgradeArea,
                                  ExchangeAreaSeam* exchangeArea) {
    CharacterController::Initialize(nextLevelArea, upgradeArea, exchangeArea);
    EnableInput();
    Move();
}

void PlayerController::Dispose() {
    ClearOneShots();
    CharacterController::Dispose();
}

void PlayerController::OnDestroy() {
    ClearOneShots();
    _turnTween.Kill();
    CharacterController::OnDestroy();
}

// Runs from both Dispose and OnDestroy; the flags make a second run do nothing. The exchange area
// is reached through its Ref because it may be gone already, and then there is nothing to
// unsubscribe from.
void PlayerController::ClearOneShots() {
    if (_waitingForExchange) {
        if (ExchangeAreaSeam* area = _waitingExchange.Get())
            area->ExchangeCompleted.Remove(_exchangeToken);
        _waitingForExchange = false;
    }
    if (_waitingForTouch) {
        CharacterSeams::Of(GetWorld()).PointerDown.Remove(_upgradeTouchToken);
        _waitingForTouch = false;
    }
}

// The tutorial is requested on each call until its callback has marked it as played. Input goes on
// at once, without waiting for it.
void PlayerController::EnableInput() {
    if (!PlayerData::TutorialPlayed()) {
        CharacterSeams::Call(
            CharacterSeams::Of(GetWorld()).PlayTutorial, TutorialType::Drag,
            [] { PlayerData::SetTutorialPlayed(true); }, std::string("Move player to eat food"), 1);
    }
    _inputEnabled = true;
}

void PlayerController::RegisterEvents() {
    CharacterController::RegisterEvents();
    // Subscribing twice would overwrite the tokens, and the first handlers could no longer be
    // removed.
    if (_playerRegistered)
        return;
    _playerRegistered = true;
    CharacterSeams& seams = CharacterSeams::Of(GetWorld());
    _pointerDownToken = seams.PointerDown.Add(this, &PlayerController::OnPointerDown);
    _pointerUpToken = seams.PointerUp.Add(this, &PlayerController::OnPointerUp);
    _nextLevelToken = seams.NextLevelEntered.Add(this, &PlayerController::OnNextLevelEntered);
}

void PlayerController::UnregisterEvents() {
    CharacterController::UnregisterEvents();
    if (!_playerRegistered)
        return;
    _playerRegistered = false;
    CharacterSeams& seams = CharacterSeams::Of(GetWorld());
    seams.PointerDown.Remove(_pointerDownToken);
    seams.PointerUp.Remove(_pointerUpToken);
    seams.NextLevelEntered.Remove(_nextLevelToken);
}

void PlayerController::OnPointerDown(glm::vec2 position) {
    (void)position;
    // A press made while input is off isn't remembered, so the player has to press again once it
    // is back. A release counts at any time.
    if (_inputEnabled)
        _pointerDowm = true;
}

void PlayerController::OnPointerUp() {
    _pointerDowm = false;
}

void PlayerController::Update() {
    for (std::size_t i = 0; i < 2; ++i) {
        engine::Transform* mesh = _meshBones[i].Get();
        engine::Transform* bone = _eyeBones[i].Get();
        if (mesh && bone)
            mesh->SetPosition(bone->Position());
    }
}

void PlayerController::FixedUpdate() {
    CharacterController::FixedUpdate();
    HeadBehaviour* head = Head();
    if (!head)
        return;
    engine::Transform* transform = head->GetTransform();
    const float step = engine::Time::FixedDeltaTime();
    if (CanMove() && _inputEnabled && _pointerDowm) {
        const glm::vec2 d = CharacterSeams::Of(GetWorld()).JoystickDirection
                                ? CharacterSeams::Of(GetWorld()).JoystickDirection()
                                : glm::vec2(0);
        // Both axes have to be inside the dead zone: a stick at (0.05, 0.3) still steers.
        if (std::fabs(d.x) < DeadZone && std::fabs(d.y) < DeadZone)
            return;
        const glm::vec3 f = transform->Forward();
        // The share of the gap to the stick's direction closed in this step: a step of 0.02 s
        // gives 0.4. The clamp keeps steps longer than 0.05 s from overshooting. The stick's y
        // becomes world z.
        const float t = std::clamp(step * 20.0f, 0.0f, 1.0f);
        const glm::vec3 facing(f.x + (d.x - f.x) * t, 0.0f, f.z + (d.y - f.z) * t);
        // Heading and stick can cancel out when they point opposite ways; with no direction left,
        // the old one is kept.
        if (glm::dot(facing, facing) > 1e-10f)
            transform->SetForward(facing);
        const glm::vec3 n = transform->Forward();
        const float m = _isCapacityFilled ? 1.5f : 1.0f;
        // The probe looks along the heading just set, so a blocked head can still turn and moves
        // again once it faces away from the wall.
        if (!IsHitWall()) {
            // With Speed01 at 0.5 and the stick at length 1 this is 10 units a second, or 15 while
            // the capacity is filled. A half-pushed stick halves it.
            const float reach = Stat.Speed01() * glm::length(d) * 20.0f;
            transform->Translate(m * step * glm::vec3(n.x * reach, 0.0f, n.z * reach), true);
        }
        // Comes after the move, so the stick still decides where the head goes while its yaw is
        // held at 180.
        if (IsCharacterInExchangeArea) {
            const glm::vec3 euler = transform->EulerAngles();
            transform->SetEulerAngles({euler.x, 180.0f, euler.z});
        }
    }
    if (_nextLevelEnabled) {
        engine::Transform* target = _nextLevelTarget.Get();
        // If the target disappears there is nowhere to arrive, so the level is completed here
        // instead of waiting.
        if (!target) {
            _nextLevelEnabled = false;
            Complete.Raise();
            return;
        }
        const glm::vec3 position = transform->Position();
        const glm::vec3 goal(target->Position().x, position.y, target->Position().z);
        const glm::vec3 delta = goal - position;
        const float distance = glm::length(delta);
        const float maxStep = FinalWalkSpeed * step;
        // A step of 0.02 s covers 0.08 units. A remainder no longer than that lands exactly on the
        // goal, which also avoids dividing by a distance of zero.
        transform->SetPosition(
            distance <= maxStep || distance == 0.0f ? goal : position + delta / distance * maxStep);
        // The walk keeps the head's height but this distance includes it, so the target has to lie
        // less than 1 above or below the head. Clearing the flag first ends the walk before
        // listeners run.
        if (glm::distance(transform->Position(), target->Position()) < 1.0f) {
            _nextLevelEnabled = false;
            Complete.Raise();
        }
    }
}

bool PlayerController::IsHitWall() const {
    HeadBehaviour* head = Head();
    if (!head)
        return false;
    engine::Transform* transform = head->GetTransform();
    // A single ray straight ahead, so a wall beside the head doesn't stop it.
    return engine::Physics::Raycast(transform->Position(), transform->Forward(), WallProbeLength,
                                    engine::LayerMask(_wallLayer));
}

void PlayerController::OnNextLevelEntered() {
    ToggleCapacityFullAnimation(false);
    engine::Transform* target = _nextLevelTarget.Get();
    HeadBehaviour* head = Head();
    // With nobody to walk or nowhere to go, the level completes at once and the final walk is
    // skipped.
    if (!target || !head) {
        Complete.Raise();
        return;
    }
    _inputEnabled = false;
    if (engine::GameObject* bounds = _bounds.Get())
        bounds->SetActive(false);
    _nextLevelEnabled = true;
    engine::Transform* transform = head->GetTransform();
    glm::vec3 direction = target->Position() - transform->Position();
    direction.y = 0;
    if (glm::dot(direction, direction) > 1e-8f) {
        _turnTween.Kill();
        // Turns about the vertical axis only: the yaw that faces the target, the other angles kept.
        const float yaw = glm::degrees(std::atan2(direction.x, direction.z));
        const glm::vec3 current = transform->EulerAngles();
        _turnTween = engine::Tweens::Rotate(transform, {current.x, yaw, current.z}, 1.0f);
    }
}

void PlayerController::EnteredExchangeArea(ExchangeAreaSeam* area, std::function<void()> onReadyToStart) {
    CharacterController::EnteredExchangeArea(area, std::move(onReadyToStart));
    _inputEnabled = false;
    // Entering again while an exchange is awaited keeps the first subscription, so its token isn't
    // lost.
    if (area && !_waitingForExchange) {
        _waitingExchange = area;
        _waitingForExchange = true;
        engine::Ref<PlayerController> self(this);
        _exchangeToken = area->ExchangeCompleted.Add([self] {
            PlayerController* player = self.Get();
            if (!player || !player->_waitingForExchange)
                return;
            // Flag and subscription are cleared before input returns, so the next visit can
            // subscribe afresh.
            player->_waitingForExchange = false;
            if (ExchangeAreaSeam* waiting = player->_waitingExchange.Get())
                waiting->ExchangeCompleted.Remove(player->_exchangeToken);
            player->EnableInput();
        });
    }
    if (HeadBehaviour* head = Head())
        head->ToggleTrail(false);
}

void PlayerController::OnUpgradeAreaEnter(UpgradeAreaSeam* area) {
    CharacterController::OnUpgradeAreaEnter(area);
    Stop();
    // The head is stopped on every entry, but a touch already awaited is enough to start it again.
    if (_waitingForTouch)
        return;
    _waitingForTouch = true;
    engine::Ref<PlayerController> self(this);
    // The token exists only after Add returns, so the handler reads it from the member when the
    // press comes.
    _upgradeTouchToken = CharacterSeams::Of(GetWorld()).PointerDown.Add([self](glm::vec2) {
        PlayerController* player = self.Get();
        if (!player || !player->_waitingForTouch)
            return;
        player->_waitingForTouch = false;
        CharacterSeams::Of(player->GetWorld()).PointerDown.Remove(player->_upgradeTouchToken);
        player->Move();
        player->ChangeAnimation(AnimationType::None);
    });
}

void PlayerController::OnLevelCompleted(bool success) {
    CharacterController::OnLevelCompleted(success);
    _inputEnabled = false;
    Stop();
}

// Complete belongs to the class, so its listeners outlast any one player and have to be dropped
// separately.
void PlayerController::ResetClassState() {
    Complete.Clear();
}

}  // namespace Protokit::Game::Scripts::Controllers

namespace {
// Reset with every other class's class-level state by engine::ClassState::ResetAll().
const engine::ClassState::Registration playerControllerClassState{
    &Protokit::Game::Scripts::Controllers::PlayerController::ResetClassState};
}  // namespace
