#include "app/nomfare/AutoplayBot.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Button.h"
#include "game/character/CharacterSeams.h"
#include "game/character/EdibleBaseBehaviour.h"
#include "game/character/EdibleBehaviour.h"
#include "game/character/HeadBehaviour.h"
#include "game/character/PlayerController.h"
#include "game/economy/AreaSeams.h"
#include "game/economy/BaseAreaBehaviour.h"
#include "game/economy/ExchangeAreaBehaviour.h"
#include "game/economy/NextLevelAreaBehaviour.h"
#include "game/economy/UpgradeAreaBehaviour.h"
#include "game/economy/UpgradeButton.h"
#include "game/economy/UpgradeController.h"
#include "game/flow/PlayerData.h"
#include "game/input/TutorialController.h"
#include "game/loop/GameContentTypes.h"
#include "game/loop/InGameController.h"
#include "game/loop/NomfareLevelBehaviour.h"
#include "game/screens/GameOverPanel.h"
#include "navigation/Nav.h"
#include "navigation/PanelManager.h"

namespace nomfare {
namespace {

using Game::Scripts::Character::CharacterSeams;
using Game::Scripts::Character::EdibleBaseBehaviour;
using Game::Scripts::Character::EdibleBehaviour;
using Game::Scripts::Controllers::GameContentTypes;
using Game::Scripts::Models::PlayerData;

glm::vec2 Flat(glm::vec3 v) {
    return {v.x, v.z};
}

}  // namespace

void AutoplayBot::Start() {
    engine::Ref<AutoplayBot> self(this);
    CharacterSeams::Of(GetWorld()).JoystickDirection = [self] {
        const AutoplayBot* bot = self.Get();
        return bot ? bot->Direction() : glm::vec2(0);
    };
}

void AutoplayBot::OnDestroy() {
    CharacterSeams::Of(GetWorld()).JoystickDirection = nullptr;
}

const std::vector<EdibleBehaviour*>& AutoplayBot::PiledFood(engine::Component& level) {
    // The level's food holder keeps the list of the food still in play; it is found once per level.
    if (_foodOf.Get() != &level) {
        _holder = level.GetGameObject()->GetComponentInChildren<EdibleBaseBehaviour>(true);
        _foodOf = engine::Ref<engine::Component>(&level);
    }
    static const std::vector<EdibleBehaviour*> none;
    const EdibleBaseBehaviour* holder = _holder.Get();
    return holder ? holder->Remaining() : none;
}

glm::vec3 AutoplayBot::RouteAroundWalls(const glm::vec3& position, const glm::vec3& target) {
    // Walls stand on the floor; a ray at their middle height finds the one in the way.
    constexpr float RayHeight = 0.5f;
    constexpr float Margin = 1.3f;  // the head's radius and some room
    const engine::LayerMask walls{engine::LayerMask::GetMask({"Wall"})};
    const glm::vec3 origin(position.x, RayHeight, position.z);
    const glm::vec3 goal(target.x, RayHeight, target.z);
    const float length = glm::distance(origin, goal);
    if (length < 0.1f)
        return target;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(origin, (goal - origin) / length, hit, length, walls) || !hit.collider)
        return target;
    // Head for the corner of the wall (widened by the margin) that starts the shortest way round:
    // from a corner the goal is either in sight or in sight of a neighbouring corner.
    const engine::Collider* wall = hit.collider;
    const engine::Bounds bounds = wall->GetBounds();
    const glm::vec3 lo = bounds.Min() - glm::vec3(Margin), hi = bounds.Max() + glm::vec3(Margin);
    const std::array<glm::vec3, 4> corners = {
        glm::vec3(lo.x, RayHeight, lo.z), glm::vec3(lo.x, RayHeight, hi.z), glm::vec3(hi.x, RayHeight, hi.z),
        glm::vec3(hi.x, RayHeight, lo.z)};
    auto blockedByWall = [&](const glm::vec3& from, const glm::vec3& to) {
        const float distance = glm::distance(from, to);
        engine::RaycastHit blocked;
        return distance > 0.01f &&
               engine::Physics::Raycast(from, (to - from) / distance, blocked, distance, walls) &&
               blocked.collider == wall;
    };
    auto onwardFrom = [&](std::size_t i) {
        const glm::vec3& corner = corners[i];
        if (!blockedByWall(corner, goal))
            return glm::distance(corner, goal);
        float shortest = std::numeric_limits<float>::max();
        for (const std::size_t next : {(i + 1) % 4, (i + 3) % 4})
            if (!blockedByWall(corners[next], goal))
                shortest = std::min(
                    shortest, glm::distance(corner, corners[next]) + glm::distance(corners[next], goal));
        return shortest;
    };
    glm::vec3 best = target;
    float bestLength = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const float toCorner = glm::distance(origin, corners[i]);
        if (toCorner < 0.3f || blockedByWall(origin, corners[i]))
            continue;  // already there (the way on starts from here) or out of sight
        const float way = toCorner + onwardFrom(i);
        if (way < bestLength) {
            bestLength = way;
            best = glm::vec3(corners[i].x, target.y, corners[i].z);
        }
    }
    return best;
}

void AutoplayBot::Press() {
    CharacterSeams& seams = CharacterSeams::Of(GetWorld());
    seams.PointerUp.Raise();
    seams.PointerDown.Raise(glm::vec2(0));
    _sincePress = 0;
}

void AutoplayBot::Update() {
    const float dt = engine::Time::DeltaTime();
    _sinceClaim += dt;
    _sincePress += dt;
    _sinceBuy += dt;
    _direction = glm::vec2(0);
    auto* panels = TavloNavigation::Nav::Panel();
    if (!panels)
        return;
    if (panels->CompareActiveContentType(GameContentTypes::GameOverPanel)) {
        // Claim the reward once the screen has offered it for a moment, as a player reading it would.
        bool offered = false;
        for (auto* panel : GetWorld().FindObjectsOfType<Game::Scripts::UI::GameOverPanel>()) {
            engine::ui::Button* claim = panel->ClaimButton();
            if (!claim || !claim->GetGameObject()->ActiveInHierarchy())
                continue;
            offered = true;
            if (_sinceClaim >= 1.5f) {
                _sinceClaim = 0;
                claim->Press();
            }
        }
        if (!offered)
            _sinceClaim = 0;
        return;
    }
    if (panels->CompareActiveContentType(GameContentTypes::InGamePanel))
        PlayLevel();
}

void AutoplayBot::PlayLevel() {
    using Game::Scripts::Behaviours::NomfareLevelBehaviour;
    auto* levels = Game::Scripts::Controllers::InGameController::Instance();
    auto* level = levels ? dynamic_cast<NomfareLevelBehaviour*>(levels->CurrentLevel.Get()) : nullptr;
    auto* player = level ? level->Player() : nullptr;
    auto* head = player ? player->Head() : nullptr;
    if (!head)
        return;
    if (_level != level)
        StartLevel(*level);
    DismissHint();
    const glm::vec3 position = head->GetTransform()->Position();
    const std::vector<EdibleBehaviour*>& piled = PiledFood(*level);
    // Food still lying there that the mouth cannot take: a bigger mouth comes before anything else.
    const bool mouthFirst = std::any_of(piled.begin(), piled.end(), [&](EdibleBehaviour* edible) {
        return edible->Size() > player->Stat.MouthSize();
    });
    const auto& areaSeams = Game::Scripts::Economy::AreaSeams::Of(GetWorld());
    Game::Scripts::Economy::UpgradeController* upgrades =
        areaSeams.FindUpgradeController ? areaSeams.FindUpgradeController() : nullptr;
    if (Shop(*player, upgrades, mouthFirst) || WaitInUpgradeArea(*level, *player, position))
        return;
    const Goal goal = ChooseGoal(*level, *player, position, piled, WantedUpgrade(upgrades, mouthFirst));
    ReportGoal(goal, *player, position);
    if (goal.target)
        Steer(*player, position, *goal.target);
}

void AutoplayBot::StartLevel(const Level& level) {
    _level = &level;
    _coinsWhenLeftUpgrades = -1;
    _inUpgrades = false;
    _food.Reset();
    _skipped.clear();
}

void AutoplayBot::DismissHint() {
    // A hint on screen: the bot "does the gesture" after a moment, as a player would.
    auto* tutorials = Game::Scripts::Utility::Tutorials::TutorialController::Instance();
    if (!tutorials || !tutorials->ActiveTutorial())
        return;
    _hintShownFor += engine::Time::DeltaTime();
    if (_hintShownFor > 1.5f) {
        tutorials->StopActiveTutorial();
        _hintShownFor = 0;
    }
}

Game::Scripts::Economy::UpgradeButton* AutoplayBot::WantedUpgrade(
    Game::Scripts::Economy::UpgradeController* upgrades, bool mouthFirst) {
    if (!upgrades)
        return nullptr;
    auto* mouth = upgrades->MouthButton();
    if (mouthFirst && mouth && !mouth->IsMaxLevel())
        return mouth;
    Game::Scripts::Economy::UpgradeButton* cheapest = nullptr;
    for (auto* button : {upgrades->MouthButton(), upgrades->CapacityButton(), upgrades->SpeedButton()})
        if (button && !button->IsMaxLevel() &&
            (!cheapest || button->NextUpgradePrice() < cheapest->NextUpgradePrice()))
            cheapest = button;
    return cheapest;
}

bool AutoplayBot::Shop(const Player& player, Game::Scripts::Economy::UpgradeController* upgrades,
                       bool mouthFirst) {
    const bool buttonsShown =
        upgrades && upgrades->MouthButton() && upgrades->MouthButton()->GetGameObject()->ActiveInHierarchy();
    if (!buttonsShown || player.CanMove()) {
        if (_inUpgrades && player.CanMove())
            _inUpgrades = false;
        return false;
    }
    if (!_inUpgrades)
        _sinceBuy = -0.6f;  // look at the prices for a moment first
    _inUpgrades = true;
    if (_sinceBuy < 0.4f)
        return true;
    _sinceBuy = 0;
    if (auto* button = WantedUpgrade(upgrades, mouthFirst);
        button && button->CanBeUpgraded() && button->GetButton()) {
        button->GetButton()->Press();
        return true;
    }
    _coinsWhenLeftUpgrades = PlayerData::CurrencyAmount();
    Press();  // a touch lets the character walk on
    return true;
}

bool AutoplayBot::WaitInUpgradeArea(const Level& level, const Player& player, const glm::vec3& position) {
    // Just stopped in the upgrade area: wait a moment for its buttons before walking on.
    if (!player.CanMove() && level.UpgradeArea() &&
        glm::distance(Flat(position), Flat(level.UpgradeArea()->GetTransform()->Position())) < 3.0f &&
        _upgradeWait < 2.0f) {
        _upgradeWait += engine::Time::DeltaTime();
        return true;
    }
    if (player.CanMove())
        _upgradeWait = 0;
    return false;
}

AutoplayBot::Goal AutoplayBot::ChooseGoal(const Level& level, const Player& player, const glm::vec3& position,
                                          const std::vector<EdibleBehaviour*>& piled,
                                          const Game::Scripts::Economy::UpgradeButton* wanted) {
    auto areaPoint = [](Game::Scripts::Economy::BaseAreaBehaviour* area) {
        engine::Transform* point = area ? area->EnterPoint() : nullptr;
        return point ? point->Position() : (area ? area->GetTransform()->Position() : glm::vec3(0));
    };
    const auto& stat = player.Stat;
    const bool canBuy =
        wanted && wanted->CanBeUpgraded() && PlayerData::CurrencyAmount() != _coinsWhenLeftUpgrades;
    if (player.NextLevelUnlocked() && level.NextLevelArea())
        return {"the next level", areaPoint(level.NextLevelArea())};
    if (player.IsCapacityFilled() && level.ExchangeArea())
        return {"the exchange", areaPoint(level.ExchangeArea())};
    if (canBuy && stat.Calorie() <= 0 && level.UpgradeArea())
        return {"the upgrades", areaPoint(level.UpgradeArea())};
    if (EdibleBehaviour* food = FoodToEat(player, position, piled))
        return {"food", food->GetTransform()->Position()};
    if (stat.Calorie() > 0 && level.ExchangeArea())
        return {"the exchange", areaPoint(level.ExchangeArea())};  // nothing fits: cash in what was eaten
    return {"nothing", std::nullopt};
}

EdibleBehaviour* AutoplayBot::FoodToEat(const Player& player, const glm::vec3& position,
                                        const std::vector<EdibleBehaviour*>& piled) {
    EdibleBehaviour* food = _food.Get();
    if (food && food->GetGameObject()->ActiveInHierarchy() && !_skipped.count(food))
        return food;
    // The nearest piled food that fits the mouth and the belly, and has not been given up on.
    const auto& stat = player.Stat;
    const double now = engine::Time::TimeSinceStart();
    food = nullptr;
    float best = std::numeric_limits<float>::max();
    for (EdibleBehaviour* edible : piled) {
        if (edible->Size() > stat.MouthSize() || stat.Calorie() + edible->Calorie() > stat.Capacity())
            continue;
        if (auto skip = _skipped.find(edible); skip != _skipped.end() && skip->second > now)
            continue;
        const float d = glm::distance(Flat(edible->GetTransform()->Position()), Flat(position));
        if (d < best) {
            best = d;
            food = edible;
        }
    }
    _food = food;
    return food;
}

void AutoplayBot::ReportGoal(const Goal& goal, const Player& player, const glm::vec3& position) {
    const double now = engine::Time::TimeSinceStart();
    if (std::string_view(goal.name) != _goal) {
        _goal = goal.name;
        _goalSince = now;
        engine::Log::Infof("autoplay: heading for {}", goal.name);
    } else if (now - _goalSince > 30.0) {
        // A long time on one goal is worth a line: where the bot is and what it aims at.
        _goalSince = now;
        const glm::vec3 target = goal.target.value_or(position);
        engine::Log::Infof(
            "autoplay: still heading for {} from ({:.1f}, {:.1f}) to ({:.1f}, {:.1f}), can move {}",
            goal.name, position.x, position.z, target.x, target.z, player.CanMove());
    }
}

void AutoplayBot::Steer(const Player& player, const glm::vec3& position, const glm::vec3& target) {
    const float dt = engine::Time::DeltaTime();
    glm::vec2 to = Flat(RouteAroundWalls(position, target)) - Flat(position);
    if (_backOffFor <= 0 && glm::length(to) < 0.05f) {
        // On the goal's point. An area reacts when the character walks into it, so one it already
        // stands in (left with a touch, then chosen again) never does: after a moment the bot steps
        // back out the way it came, and comes back in.
        _atGoalFor += dt;
        if (_atGoalFor < 3.0f || !player.CanMove())
            return;
        _atGoalFor = 0;
        _backOffFor = 1.5f;
    } else if (_backOffFor <= 0) {
        _atGoalFor = 0;
    }
    if (_backOffFor > 0) {
        _backOffFor -= dt;
        _direction = -_lastSteer;
        if (_sincePress > 1.0f)
            Press();
        return;
    }
    to = glm::normalize(to);
    _lastSteer = to;
    // Stuck against something (little progress over a second): side-step for a moment, to the
    // other side each time, and give up on that food for a while.
    _stuckFor += engine::Time::DeltaTime();
    if (!player.CanMove()) {
        _stuckFor = 0;
        _lastPosition = position;
    } else if (_stuckFor >= 1.0f) {
        const bool stuck = glm::distance(Flat(position), Flat(_lastPosition)) < 0.3f;
        _stuckFor = 0;
        _lastPosition = position;
        if (stuck && _detourFor <= 0) {
            _detourFor = 1.2f;
            _detourSide = -_detourSide;
            if (EdibleBehaviour* food = _food.Get())
                _skipped[food] = static_cast<float>(engine::Time::TimeSinceStart()) + 10.0f;
            _food.Reset();
        }
    }
    if (_detourFor > 0) {
        _detourFor -= engine::Time::DeltaTime();
        to = glm::vec2(-to.y, to.x) * _detourSide;
    }
    _direction = to;
    if (_sincePress > 1.0f)
        Press();
}

}  // namespace nomfare
