#pragma once
// The full-screen cover that hides a level swap: it fades to opaque, lets the caller swap the level,
// and fades back out. Runs on unscaled time so a paused game still swaps levels. One live instance.

#include <functional>

#include "engine/base/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine::ui {
class Image;
}

namespace Game::Scripts::Behaviours {

class CrossfadeBehaviour : public engine::Component {
public:
    static CrossfadeBehaviour* Instance() { return _instance.Get(); }

    // Seconds of the fade to opaque, and of the fade back from fully opaque.
    float CrossfadeIn = 0.4f;
    float CrossfadeOut = 0.4f;

    // The cover image on this object; the first access records its colour as the opaque one.
    engine::ui::Image* Image();

    void BeginTransition(std::function<void()> callback);
    void EndTransition(std::function<void()> callback);

    bool Triggered() const { return _triggered; }

    void Awake() override;
    void OnDestroy() override;

    // Forgets the live instance (between tests).
    static void ResetInstance() { _instance.Reset(); }

private:
    static inline engine::Ref<CrossfadeBehaviour> _instance;

    engine::ui::Image* _image = nullptr;
    engine::Color _openColor;
    engine::Color _closeColor;
    bool _triggered = false;
};

}  // namespace Game::Scripts::Behaviours
