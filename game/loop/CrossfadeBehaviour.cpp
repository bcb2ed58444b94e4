/*
 * Fades a cover image in and out around a caller's work. BeginTransition tweens from the
 * transparent colour to the recorded one and then runs its callback; EndTransition tweens back,
 * deactivates the object and runs its own. Both kill the image's running tween first, so a new
 * call can take over halfway through a fade.
 */
#include "game/loop/CrossfadeBehaviour.h"

#include <utility>

#include "engine/core/ClassState.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"

namespace Game::Scripts::Behaviours {

engine::ui::Image* CrossfadeBehaviour::Image() {
    if (!_image) {
        _image = GetComponent<engine::ui::Image>();
        // Both colours are read once, before a fade here has touched the image; reading them
        // mid-fade would record a half-transparent cover as the opaque state.
        if (_image) {
            _openColor = _image->GetColor();
            _closeColor = _openColor;
            _closeColor.a = 0;
        }
    }
    return _image;
}

void CrossfadeBehaviour::Awake() {
    // BeginTransition sets _triggered before it activates the object, so an Awake run by that
    // activation does not hide the cover again.
    if (!_triggered)
        GetGameObject()->SetActive(false);
    if (CrossfadeBehaviour* live = _instance.Get(); live && live != this) {
        engine::GameObject::Destroy(GetGameObject());
        return;
    }
    _instance = this;
}

void CrossfadeBehaviour::OnDestroy() {
    if (_instance.Get() == this)
        _instance.Reset();
}

void CrossfadeBehaviour::BeginTransition(std::function<void()> callback) {
    engine::Log::Info("Begin TRANSITION");
    engine::ui::Image* image = Image();
    if (!image)
        return;
    engine::Tweens::Kill(image, false);
    image->SetColor(_closeColor);
    _triggered = true;
    GetGameObject()->SetActive(true);
    engine::Tweens::ColorTo(image, _openColor, CrossfadeIn)
        .SetEase(engine::Ease::Linear)
        .SetUnscaledTime(true)
        .OnComplete([callback = std::move(callback)] {
            if (callback)
                callback();
        });
}

void CrossfadeBehaviour::EndTransition(std::function<void()> callback) {
    engine::Log::Info("End TRANSITION");
    engine::ui::Image* image = Image();
    if (!image)
        return;
    engine::Tweens::Kill(image, false);
    // Scaling by the current alpha keeps the fade speed even: at alpha 0.5 a CrossfadeOut of 0.4
    // gives 0.2 seconds.
    const float duration = CrossfadeOut * image->GetColor().a;
    engine::Ref<CrossfadeBehaviour> self(this);
    auto finish = [self, callback = std::move(callback)] {
        if (CrossfadeBehaviour* live = self.Get())
            live->GetGameObject()->SetActive(false);
        if (callback)
            callback();
    };
    // With a transparent cover or a zero CrossfadeOut there is no tween, and the callback runs
    // before this call returns.
    if (duration <= 0) {
        image->SetColor(_closeColor);
        finish();
        return;
    }
    engine::Tweens::ColorTo(image, _closeColor, duration)
        .SetEase(engine::Ease::Linear)
        .SetUnscaledTime(true)
        .OnComplete(std::move(finish));
}

}  // namespace Game::Scripts::Behaviours

namespace {
// Reset with every other class's class-level state by engine::ClassState::ResetAll().
const engine::ClassState::Registration crossfadeClassState{
    &Game::Scripts::Behaviours::CrossfadeBehaviour::ResetInstance};
}  // namespace
