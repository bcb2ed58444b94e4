#include "game/economy/CollectableCoinBehaviour.h"

#include "engine/core/ClassState.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "game/flow/PlayerData.h"

namespace Game::Scripts::Economy {

void CollectableCoinBehaviour::Awake() {
    _initialScale = GetTransform()->LocalScale();
}

void CollectableCoinBehaviour::Initialize() {
    RegisterEvents();
    ResetScale();
}

void CollectableCoinBehaviour::Dispose() {
    UnregisterEvents();
    StopAllCoroutines();
    // A coin handed back before its flight ended must not keep moving, nor report an arrival to
    // whoever takes it from the pool next.
    _flight.Kill();
    _landing = nullptr;
}

void CollectableCoinBehaviour::ResetScale() {
    GetTransform()->SetLocalScale(_initialScale);
}

void CollectableCoinBehaviour::MoveInitial() {
    Models::PlayerData::AddCurrencyAmount(Amount);
    OnMoneyEarned.Raise();

    engine::Transform* transform = GetTransform();
    // Drawn one by one: the order of a call's arguments is up to the compiler, and the same seed must
    // give the same flight everywhere.
    const float sideways = engine::Random::Range(-0.15f, 0.15f);
    const float depth = engine::Random::Range(-0.3f, 0.3f);
    const glm::vec3 start = transform->Position() + glm::vec3(sideways, 1.0f, depth);
    transform->SetPosition(start);
    const float duration = engine::Random::Range(MinFlightDuration, MaxFlightDuration);
    _flight.Kill();
    _flight = engine::Tweens::Move(transform, start + glm::vec3(0.0f, FlightHeight, 0.0f), duration)
                  .SetEase(engine::Ease::InQuad)
                  .OnComplete([this] {
                      OnCollected.Raise();
                      // Taken first: whoever is told may hand the coin back, or set the next flight's.
                      Landing landing = std::move(_landing);
                      _landing = nullptr;
                      landing();
                  });
}

void CollectableCoinBehaviour::OnTriggerEnter(engine::Collider& other) {
    (void)other;
}

void CollectableCoinBehaviour::ResetClassState() {
    OnMoneyEarned.Clear();
}

}  // namespace Game::Scripts::Economy

namespace {
// Reset with every other class's class-level state by engine::ClassState::ResetAll().
const engine::ClassState::Registration collectableCoinClassState{
    &Game::Scripts::Economy::CollectableCoinBehaviour::ResetClassState};
}  // namespace
