#pragma once
// A pooled coin paid out by the exchange: issuing it credits its amount to the coin balance at once,
// then it flies up and reports the end of its flight so its slot can hand it back to the pool.
// Touching it does nothing.

#include <glm/vec3.hpp>

#include "engine/event/Event.h"
#include "engine/tween/InlineFunction.h"
#include "engine/tween/Tween.h"
#include "game/economy/BaseCollectableBehaviour.h"

namespace Game::Scripts::Economy {

class CollectableCoinBehaviour : public BaseCollectableBehaviour {
public:
    // Raised on every credit, by any coin, before its flight starts.
    static inline engine::Event<> OnMoneyEarned;
    // Drops every handler of the class-level events (see engine::ClassState).
    static void ResetClassState();
    // Raised when this coin's flight has ended.
    engine::Event<> OnCollected;
    // Who put the coin in flight is told once it has ended, after OnCollected, to hand the coin
    // back: for this flight only (a coin handed back forgets it). Held in place rather than added
    // to OnCollected, which would copy the event's handler list twice for every coin paid.
    using Landing = engine::InlineFunction<void(), 32>;
    void SetLanding(Landing landing) { _landing = std::move(landing); }

    // Coins this object is worth; set by the exchange before Initialize.
    int Amount = 0;

    // How far the flight rises above the issue point, and its random duration range in seconds.
    static constexpr float FlightHeight = 2.0f;
    static constexpr float MinFlightDuration = 0.8f;
    static constexpr float MaxFlightDuration = 1.2f;

    void Awake() override;

    void Initialize() override;
    void Dispose() override;
    // Back to the scale the coin had when it was created (a reused coin starts fresh).
    void ResetScale();
    // The payout: credits Amount, raises OnMoneyEarned, lifts the coin off its slot with a small
    // random spread and flies it up; OnCollected follows when it arrives.
    void MoveInitial();
    void InitCoin() { Initialize(); }
    // Coins are never picked up by touching them.
    void OnTriggerEnter(engine::Collider& other) override;

    const glm::vec3& InitialScale() const { return _initialScale; }
    bool IsFlying() const { return _flight.IsActive(); }

private:
    glm::vec3 _initialScale{1.0f};
    engine::Tween _flight;
    Landing _landing;
};

}  // namespace Game::Scripts::Economy
