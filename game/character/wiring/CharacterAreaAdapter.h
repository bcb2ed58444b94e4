#pragma once
// The character as the level's areas see it: its belly, its guiding arrow and its reactions to
// the exchange and upgrade areas, answered by the character controller on the same object.

#include "engine/core/Component.h"
#include "game/character/CharacterController.h"
#include "game/economy/AreaSeams.h"

namespace Game::Scripts::Character {

class CharacterAreaAdapter : public engine::Component, public Economy::AreaCharacter {
public:
    // The adapter of the character whose head carries `collider`, or null when it is not a head.
    static CharacterAreaAdapter* FindFor(engine::Collider& collider);
    // The adapter on the controller's object, added on first use.
    static CharacterAreaAdapter* For(Protokit::Game::Scripts::Controllers::CharacterController& controller);

    Protokit::Game::Scripts::Controllers::CharacterController* Controller() const;

    std::size_t EatenItemCount() const override;
    int EatenItemKind(std::size_t index) const override;
    void RemoveOldestEatenItem() override;
    float Calorie() const override;
    void SetCalorie(float calorie) override;
    void HideGuidingArrow() override;
    void EnteredExchangeArea(Economy::ExchangeAreaBehaviour& area,
                             std::function<void()> onReadyToStart) override;
    void OnExitExchangeArea() override;
    void OnUpgradeAreaEnter(Economy::UpgradeAreaBehaviour& area) override;
    void ChangeAnimation(Economy::AnimationType type) override;
    void CheckNextLevelLockState() override;
    void ShowUpgradeArea() override;
    bool NextLevelUnlocked() const override;
};

}  // namespace Game::Scripts::Character
