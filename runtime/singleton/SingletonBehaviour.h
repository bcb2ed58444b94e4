#pragma once
// Base of the scene components that have one live instance per type: the instance is found in the
// scene on first use, gets a one-time OnAwake, and a second instance removes its own object.
// T is the concrete subclass itself: class GameController : public SingletonBehaviour<GameController>.

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"

namespace TavloUtils {

template <typename T>
class SingletonBehaviour : public engine::Component {
public:
    // The resolved instance, resolving it first when it is missing or its object has been destroyed.
    // Null (with an error logged) when the scene has none.
    static T* Instance() {
        if (T* alive = _instance.Get())
            return alive;
        _instance = FindInScene();
        if (T* found = _instance.Get()) {
            // Called through the base, where the hook is reachable whatever access T gives it.
            static_cast<SingletonBehaviour*>(found)->OnAwake();
        } else {
            LogMissing();
        }
        return _instance.Get();
    }
    // Stores the given instance as is.
    static void SetInstance(T* instance) { _instance = instance; }

    // The duplicate check, run when the component comes to life. Subclasses initialise in OnAwake.
    void Awake() final {
        T* resolved = Instance();
        if (!resolved) {
            _instance = FindInScene();
            if (_instance) {
                OnAwake();
            } else {
                LogMissing();
            }
            return;
        }
        if (resolved != this)
            engine::GameObject::Destroy(GetGameObject());
    }

protected:
    SingletonBehaviour() = default;
    // One-time initialisation of the instance that becomes resolved.
    virtual void OnAwake() = 0;

private:
    static T* FindInScene() {
        engine::World* world = engine::World::CurrentOrNull();
        return world ? world->FindObjectOfType<T>() : nullptr;
    }

    static std::string FullTypeName() {
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> demangled(
            abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status), std::free);
        return status == 0 && demangled ? std::string(demangled.get()) : std::string(typeid(T).name());
    }

    static void LogMissing() {
        engine::Log::Error("An instance of " + FullTypeName() +
                           " is needed in the scene, but there is none.");
    }

    static inline engine::Ref<T> _instance;
};

}  // namespace TavloUtils
