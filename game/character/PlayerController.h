#pragma once
// The player's character: touch-driven steering in physics steps, a wall probe ahead of the
// head, the first-run drag tutorial, the walk into the next-level area that ends the level, and
// the player's own reactions to the exchange and upgrade areas.

#include <array>
#include <cstdint>

#include <glm/vec2.hpp>

#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "game/character/CharacterController.h"

namespace Protokit::Game::Scripts::Controllers {

class PlayerController : public CharacterController {
public:
    // The player has arrived in the next-level area; the level ends on it.
    static inline engine::Event<> Complete;
    // Drops every handler of the class-level events (see engine::ClassState).
    static void ResetClassState();

    // Scene values of the character template.
    std::uint32_t _wallLayer = 0;
    engine::Ref<engine::Transform> _nextLevelTarget;
    engine::Ref<engine::GameObject> _bounds;
    std::array<engine::Ref<engine::Transform>, 2> _eyeBones;
    std::array<engine::Ref<engine::Transform>, 2> _meshBones;

    void Initialize(NextLevelAreaSeam* nextLevelArea, UpgradeAreaSeam* upgradeArea,
                    ExchangeAreaSeam* exchangeArea) override;
    void Dispose() override;
    void Update() override;
    void FixedUpdate() override;
    void OnLevelCompleted(bool success) override;
    void EnteredExchangeArea(ExchangeAreaSeam* area, std::function<void()> onReadyToStart) override;
    void OnUpgradeAreaEnter(UpgradeAreaSeam* area) override;
    void RegisterEvents() override;
    void UnregisterEvents() override;

    void EnableInput();
    void DisableInput() { _inputEnabled = false; }
    void OnPointerDown(glm::vec2 position);
    void OnPointerUp();
    // A wall within 0.7 units straight ahead of the head.
    bool IsHitWall() const;
    void OnNextLevelEntered();

    bool InputEnabled() const { return _inputEnabled; }
    bool PointerHeld() const { return _pointerDowm; }
    bool NextLevelWalkRunning() const { return _nextLevelEnabled; }

    void OnDestroy() override;

private:
    bool _inputEnabled = false;
    bool _pointerDowm = false;
    bool _nextLevelEnabled = false;

    bool _playerRegistered = false;
    engine::EventToken _pointerDownToken{};
    engine::EventToken _pointerUpToken{};
    engine::EventToken _nextLevelToken{};
    // One-shot handlers waiting for the end of an exchange and for the next touch.
    engine::Ref<ExchangeAreaSeam> _waitingExchange;
    engine::EventToken _exchangeToken{};
    bool _waitingForExchange = false;
    engine::EventToken _upgradeTouchToken{};
    bool _waitingForTouch = false;
    engine::Tween _turnTween;

    void ClearOneShots();
};

}  // namespace Protokit::Game::Scripts::Controllers
