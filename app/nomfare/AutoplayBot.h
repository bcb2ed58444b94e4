#pragma once
// A simple player for runs without a person: it steers the character through the joystick seam
// towards food that fits, to the exchange when the belly is full, to the upgrade area when it can
// buy something (a bigger mouth while food is too big for it, else the cheapest upgrade), to the
// next-level area once it is unlocked, and claims the level-end reward.

#include <map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Game::Scripts::Character {
class EdibleBehaviour;
class EdibleStackBehaviour;
}  // namespace Game::Scripts::Character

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
    void PlayLevel();
    void Press();
    // The food still lying in the level's piles (reused between frames).
    const std::vector<Game::Scripts::Character::EdibleBehaviour*>& PiledFood(engine::Component& level);

    glm::vec2 _direction{0};
    float _sinceClaim = 0;
    float _sincePress = 0;
    float _sinceBuy = 0;
    float _stuckFor = 0;
    float _detourFor = 0;
    float _upgradeWait = 0;
    float _detourSide = 1;
    float _hintShownFor = 0;
    glm::vec3 _lastPosition{0};
    int _coinsWhenLeftUpgrades = -1;
    bool _inUpgrades = false;
    const void* _level = nullptr;
    const char* _goal = "";
    double _goalSince = 0;
    engine::Ref<Game::Scripts::Character::EdibleBehaviour> _food;
    std::map<const void*, float> _skipped;  // food given up on, until this time
    engine::Ref<engine::Component> _pilesOf;
    std::vector<engine::Ref<Game::Scripts::Character::EdibleStackBehaviour>> _piles;
    std::vector<Game::Scripts::Character::EdibleBehaviour*> _piled;
};

}  // namespace nomfare
