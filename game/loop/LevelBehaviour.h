#pragma once
// The base of every level template: announces the level's start and end and sets its sky.

#include <functional>
#include <memory>

#include "engine/core/Component.h"
#include "engine/event/Event.h"

namespace engine {
class Material;
}

namespace Game::Scripts::Behaviours {

class LevelBehaviour : public engine::Component {
public:
    static inline engine::Event<> Started;
    static inline engine::Event<bool> Completed;
    // Drops every handler of the class-level events (see engine::ClassState).
    static void ResetClassState();

    // The sky material of this level, set on the template.
    std::shared_ptr<engine::Material> _skybox;

    virtual void Initialize(std::function<void()> onInitialized);
    virtual void Dispose() {}
    // Fires the confetti on success and announces the end after `delayTime` seconds of real time.
    virtual void Complete(bool isSuccess, float delayTime);
};

}  // namespace Game::Scripts::Behaviours
