#pragma once
// A simple player for runs without a person: it steers the character through the joystick seam
// towards food that fits, to the exchange when the belly is full, to the upgrade area when it can
// buy something (a bigger mouth while food is too big for it, else the cheapest upgrade), to the
// next-level area once it is unlocked, and claims the level-end reward.

#include <map>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Game::Scripts::Character {
class EdibleBaseBehaviour;
class EdibleBehaviour;
}  // namespace Game::Scripts::Character
namespace Game::Scripts::Behaviours {
class NomfareLevelBehaviour;
}
namespace Game::Scripts::Economy {
class UpgradeButton;
class UpgradeController;
}  // namespace Game::Scripts::Economy
namespace Protokit::Game::Scripts::Controllers {
class PlayerController;
}

namespace nomfare {

class AutoplayBot : public engine::Component {
public:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The direction the bot steers in (x right, y forward), read by the character each step.
    glm::vec2 Direction() const { return _direction; }

    // Where to steer for `target`: the target itself, or the corner of a wall in the way (on the
    // "Wall" layer, widened by the head's room) that starts the shortest way round it.
    static glm::vec3 RouteAroundWalls(const glm::vec3& position, const glm::vec3& target);

private:
    using EdibleBehaviour = Game::Scripts::Character::EdibleBehaviour;
    using Level = Game::Scripts::Behaviours::NomfareLevelBehaviour;
    using Player = Protokit::Game::Scripts::Controllers::PlayerController;

    // Where the bot heads and why (the name goes into the log); no target: stand still.
    struct Goal {
        const char* name;
        std::optional<glm::vec3> target;
    };

    // One frame of play: the level's player shops, waits for the upgrade buttons, or heads for
    // the goal of the moment.
    void PlayLevel();
    void StartLevel(const Level& level);
    // Plays along with a tutorial hint after a moment on screen.
    void DismissHint();
    // The upgrade the bot wants: the mouth while food is too big for it, else the cheapest one not
    // at its last level.
    static Game::Scripts::Economy::UpgradeButton* WantedUpgrade(
        Game::Scripts::Economy::UpgradeController* upgrades, bool mouthFirst);
    // Standing at the upgrade buttons: buys what it wants and can afford, then walks on; true while
    // it is there.
    bool Shop(const Player& player, Game::Scripts::Economy::UpgradeController* upgrades, bool mouthFirst);
    // True while it waits, just stopped in the upgrade area, for the buttons to show.
    bool WaitInUpgradeArea(const Level& level, const Player& player, const glm::vec3& position);
    // In order: the unlocked next level, the exchange with a full belly, the upgrades once the belly
    // is empty and something can be bought, the food that fits, the exchange to cash in what fits no
    // more.
    Goal ChooseGoal(const Level& level, const Player& player, const glm::vec3& position,
                    const std::vector<EdibleBehaviour*>& piled,
                    const Game::Scripts::Economy::UpgradeButton* wanted);
    // The food the bot is after: the one it chose while that is still there, else the nearest that
    // fits the mouth and the belly and has not been given up on.
    EdibleBehaviour* FoodToEat(const Player& player, const glm::vec3& position,
                               const std::vector<EdibleBehaviour*>& piled);
    void ReportGoal(const Goal& goal, const Player& player, const glm::vec3& position);
    // Steers for `target` round the walls, side-stepping when stuck.
    void Steer(const Player& player, const glm::vec3& position, const glm::vec3& target);
    void Press();
    // The food still in play in the level (the level's own list, read in place).
    const std::vector<EdibleBehaviour*>& PiledFood(engine::Component& level);

    glm::vec2 _direction{0};
    float _sinceClaim = 0;
    float _sincePress = 0;
    float _sinceBuy = 0;
    float _stuckFor = 0;
    float _detourFor = 0;
    float _upgradeWait = 0;
    float _detourSide = 1;
    float _atGoalFor = 0;   // standing on the goal's point without anything happening
    float _backOffFor = 0;  // stepping away from it before coming back
    glm::vec2 _lastSteer{0, 1};
    float _hintShownFor = 0;
    glm::vec3 _lastPosition{0};
    int _coinsWhenLeftUpgrades = -1;
    bool _inUpgrades = false;
    const void* _level = nullptr;
    const char* _goal = "";
    double _goalSince = 0;
    engine::Ref<EdibleBehaviour> _food;
    std::map<const void*, float> _skipped;  // food given up on, until this time
    engine::Ref<engine::Component> _foodOf;
    engine::Ref<Game::Scripts::Character::EdibleBaseBehaviour> _holder;
};

}  // namespace nomfare
