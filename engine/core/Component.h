#pragma once
// Base of every behaviour attached to a scene object, with the lifecycle hooks the frame loop
// calls: Awake (once, when the object is first active), OnEnable/OnDisable (each time the
// component becomes live or stops being live), Start (before its first Update), Update,
// FixedUpdate, LateUpdate, OnDestroy, and the application's pause, focus and quit notifications.

#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/routine/RoutineRunner.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
class World;

class Component : public Object {
public:
    ~Component() override;

    GameObject* GetGameObject() const { return _gameObject; }
    Transform* GetTransform() const;
    World& GetWorld() const;

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    bool IsActiveAndEnabled() const { return _live; }

    template <typename T>
    T* GetComponent() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // Routines started here run while this component is alive and its object is active.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(const RoutineHandle& handle);
    void StopAllCoroutines();

    // Lifecycle hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // A component that leaves Update, FixedUpdate or LateUpdate to these base versions costs
    // nothing per frame for it: the base version marks the component and the world stops calling
    // that hook (so an override must not call the base version).
    virtual void Update() { _unusedHooks |= kUnusedUpdate; }
    virtual void FixedUpdate() { _unusedHooks |= kUnusedFixedUpdate; }
    virtual void LateUpdate() { _unusedHooks |= kUnusedLateUpdate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationFocus(bool focused) { (void)focused; }
    virtual void OnApplicationQuit() {}
    // Physics notifications, delivered to the components of both objects.
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    virtual void OnTriggerExit(Collider& other) { (void)other; }
    // Animation: the place to set IK goals for a layer.
    virtual void OnAnimatorIK(int layerIndex) { (void)layerIndex; }

protected:
    Component() = default;

private:
    friend class World;
    friend class GameObject;
    GameObject* _gameObject = nullptr;
    std::size_t _registryIndex = 0;
    bool _enabled = true;
    bool _awoken = false;
    bool _live = false;
    bool _started = false;
    bool _destroying = false;
    // Set once it has started a routine: only then can there be routines of its own to stop.
    bool _hasRoutines = false;
    static constexpr std::uint8_t kUnusedUpdate = 1, kUnusedFixedUpdate = 2, kUnusedLateUpdate = 4,
                                  kNoStart = 8;
    std::uint8_t _unusedHooks = 0;

    // The frame hooks a type leaves to the base versions, known when it is added: the world then
    // lists it under none of them (a level's thousands of items have none), rather than calling
    // each base version once to find out. A name that does not resolve plainly to the base's
    // member (overridden anywhere between, hidden, ambiguous) counts as used.
    template <typename T>
    static constexpr std::uint8_t HooksLeftToBase() {
        std::uint8_t unused = 0;
        if constexpr (requires { requires std::is_same_v<decltype(&T::Update), void (Component::*)()>; })
            unused |= kUnusedUpdate;
        if constexpr (requires { requires std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>; })
            unused |= kUnusedFixedUpdate;
        if constexpr (requires { requires std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>; })
            unused |= kUnusedLateUpdate;
        if constexpr (requires { requires std::is_same_v<decltype(&T::Start), void (Component::*)()>; })
            unused |= kNoStart;
        return unused;
    }
};

}  // namespace engine
