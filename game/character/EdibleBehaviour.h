#pragma once
// One food item of a level: its kind, the mouth size it needs and the calories it fills the belly
// with. Touching the head asks the character to eat it; once swallowed it hides for the rest of
// the level.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/base/Color.h"
#include "engine/core/Object.h"
#include "engine/event/Event.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/EdibleType.h"
#include "game/economy/BaseCollectableBehaviour.h"

namespace Game::Scripts::Character {

class EdibleBaseBehaviour;
class EdibleStackBehaviour;

class EdibleBehaviour final : public ::Game::Scripts::Economy::BaseCollectableBehaviour {
public:
    // Scene values.
    float _size = 1.0f;
    float _calorie = 1.0f;
    engine::Color _fragmentColor = engine::Color::White();
    EdibleType Type = EdibleType::Macaron;
    // The prefab this item was built from; layouts that need more items clone it. The text is
    // shared by every item of a kind, so copying an item copies no string.
    const std::string& PrefabPath() const;
    void SetPrefabPath(std::shared_ptr<const std::string> path) { _prefabPath = std::move(path); }
    void SetPrefabPath(std::string_view path) { _prefabPath = std::make_shared<const std::string>(path); }

    // Raised when the swallow has finished.
    engine::Event<> EdibleEaten;

    float Size() const { return _size; }
    float Calorie() const { return _calorie; }
    engine::Color FragmentColor() const { return _fragmentColor; }
    // Half the height of its collider's bounds when it was set up.
    float BoundSize() const { return _boundSize; }
    engine::Collider* GetCollider() const { return _collider.Get(); }
    engine::Rigidbody* GetRigidbody() const { return _rigidbody.Get(); }
    // The pile it lies in (looked up again when the pile was added after the item).
    EdibleStackBehaviour* Stack() const;
    std::uint32_t WallLayer() const { return _wallLayer; }

    void Initialize() override;
    void Dispose() override;
    void RegisterEvents() override {}
    void UnregisterEvents() override {}
    void OnTriggerEnter(engine::Collider& other) override;

    // The eaten callback: hides the item, once.
    void OnEaten();
    // Kinematic when `enable` is false, dynamic when true.
    void TogglePhysics(bool enable);

    void Awake() override;
    // Joins and leaves the level's list of remaining food.
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class EdibleBaseBehaviour;
    static constexpr std::size_t kNotRemaining = static_cast<std::size_t>(-1);
    engine::Ref<EdibleBaseBehaviour> _base;  // the level's food holder, once it has been made
    std::size_t _remainingIndex = kNotRemaining;
    engine::Ref<engine::Rigidbody> _rigidbody;
    engine::Ref<engine::Collider> _collider;
    mutable engine::Ref<EdibleStackBehaviour> _edibleStackBehaviour;
    std::uint32_t _wallLayer = 0;
    float _boundSize = 0.0f;
    bool _eatenHandled = false;  // OnEaten has hidden it (it runs once)
    std::shared_ptr<const std::string> _prefabPath;
};

}  // namespace Game::Scripts::Character
