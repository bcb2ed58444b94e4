#include "game/character/EdibleBehaviour.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/physics/LayerMask.h"
#include "game/character/CharacterController.h"
#include "game/character/CharacterSeams.h"
#include "game/character/EdibleBaseBehaviour.h"
#include "game/character/EdibleStackBehaviour.h"
#include "game/character/HeadBehaviour.h"
#include "game/character/PlayerController.h"
#include "runtime/helpers/GameHelpers.h"

namespace Game::Scripts::Character {

namespace {

// The wall layer's mask, looked up by name once for all items and again only after a layer was
// renamed.
std::uint32_t WallMask() {
    thread_local std::uint32_t revision = 0;
    thread_local std::uint32_t mask = 0;
    thread_local bool known = false;
    const std::uint32_t now = engine::LayerMask::Revision();
    if (!known || revision != now) {
        mask = engine::LayerMask::GetMask({"Wall"}).value;
        revision = now;
        known = true;
    }
    return mask;
}

}  // namespace

void EdibleBehaviour::Awake() {
    _wallLayer = WallMask();
    _rigidbody = GetComponent<engine::Rigidbody>();
    _edibleStackBehaviour = GetComponentInParent<EdibleStackBehaviour>(true);
    // The solid collider is the item's body; a trigger beside it is only its touch sensor.
    _collider = GetGameObject()->GetComponentWhere<engine::Collider>(
        [](const engine::Collider& collider) { return !collider.IsTrigger(); });
    if (!_collider)
        _collider = GetComponent<engine::Collider>();
    if (engine::Rigidbody* body = _rigidbody.Get()) {
        body->SetCollisionDetectionMode(engine::CollisionDetectionMode::Continuous);
        body->SetMass(20.0f);
    }
    EdibleEaten.Add(this, &EdibleBehaviour::OnEaten);
    _boundSize = _collider ? _collider->GetBounds().extents.y : 0.0f;
}

void EdibleBehaviour::OnEnable() {
    if (!_base)
        _base = GetComponentInParent<EdibleBaseBehaviour>(true);
    if (EdibleBaseBehaviour* base = _base.Get())
        base->Add(*this);
}

void EdibleBehaviour::OnDisable() {
    if (EdibleBaseBehaviour* base = _base.Get())
        base->Remove(*this);
}

const std::string& EdibleBehaviour::PrefabPath() const {
    static const std::string none;
    return _prefabPath ? *_prefabPath : none;
}

EdibleStackBehaviour* EdibleBehaviour::Stack() const {
    if (!_edibleStackBehaviour)
        _edibleStackBehaviour = GetComponentInParent<EdibleStackBehaviour>(true);
    return _edibleStackBehaviour.Get();
}

void EdibleBehaviour::Initialize() {
    RegisterEvents();
}
void EdibleBehaviour::Dispose() {
    UnregisterEvents();
}

void EdibleBehaviour::OnTriggerEnter(engine::Collider& other) {
    // Another sensor (the mouth's detector, another item's trigger) is not a touch.
    if (other.IsTrigger())
        return;
    // Already swallowed and on its way into the mouth.
    if (_collider && !_collider->Enabled())
        return;
    engine::GameObject* object = other.GetGameObject();
    if (Protokit::Game::Scripts::Helpers::GameHelpers::Contains(_wallLayer, object)) {
        if (engine::Rigidbody* body = _rigidbody.Get())
            body->SetVelocity(glm::vec3(0));
    }
    HeadBehaviour* head = object->GetComponent<HeadBehaviour>();
    if (!head || !head->Character())
        return;
    auto* character = head->Character();
    if (character->Eat(this, [self = engine::Ref<EdibleBehaviour>(this)] {
            if (EdibleBehaviour* edible = self.Get())
                edible->EdibleEaten.Raise();
        })) {
        // It can no longer touch anything; the swallow finishes the job. (Read from the component
        // list itself: a list of the colliders would be made for every item swallowed.)
        for (const auto& component : GetGameObject()->Components())
            if (auto* collider = dynamic_cast<engine::Collider*>(component.get()))
                collider->SetEnabled(false);
        return;
    }
    engine::Log::Info("ElseHere");
    if (dynamic_cast<Protokit::Game::Scripts::Controllers::PlayerController*>(character) &&
        character->IsReachedEatingTryLimit()) {
        CharacterSeams::Call(CharacterSeams::Of(GetWorld()).ShowNotification, std::string("It's so big!!"),
                             false);
    }
}

void EdibleBehaviour::OnEaten() {
    // It stays subscribed and answers once: leaving the event would copy its handler list for
    // every item swallowed.
    if (_eatenHandled)
        return;
    _eatenHandled = true;
    GetGameObject()->SetActive(false);
}

void EdibleBehaviour::TogglePhysics(bool enable) {
    if (engine::Rigidbody* body = _rigidbody.Get())
        body->SetIsKinematic(!enable);
}

}  // namespace Game::Scripts::Character
