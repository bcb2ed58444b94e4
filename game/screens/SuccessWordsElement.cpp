/*
 * Pops a randomly picked word up on a text object: it grows in half a second, holds for one,
 * shrinks in another half and is hidden again. Start keeps the text hidden until the first call of
 * ShootRandomWord.
 */
#include "game/screens/SuccessWordsElement.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/tween/Tweens.h"

namespace Game::Scripts::UI {

void SuccessWordsElement::Start() {
    if (_successWord)
        _successWord->GetGameObject()->SetActive(false);
}

void SuccessWordsElement::ShootRandomWord(std::function<void()> onStart, std::function<void()> onComplete) {
    engine::ui::Text* word = _successWord.Get();
    // Without a text or any words, neither callback is called.
    if (!word || _successWords.empty())
        return;
    word->SetText(_successWords[static_cast<std::size_t>(
        engine::Random::Range(0, static_cast<int>(_successWords.size())))]);
    engine::Transform* transform = word->GetTransform();
    transform->SetLocalScale(glm::vec3(0.0f));
    word->GetGameObject()->SetActive(true);
    // Earlier animations on this transform are stopped before new ones are built, so two shots
    // don't fight over the scale.
    _successWordTween.Kill();
    engine::Tweens::Kill(transform);

    engine::Ref<engine::ui::Text> wordRef(word);
    engine::Tween grow = engine::Tweens::Scale(transform, 1.0f, 0.5f).SetEase(engine::Ease::OutBack);
    if (onStart)
        grow.OnStart(std::move(onStart));
    _successWordTween = engine::Tweens::NewSequence();
    _successWordTween.Append(grow)
        .AppendInterval(1.0f)
        .Append(engine::Tweens::Scale(transform, 0.0f, 0.5f).SetEase(engine::Ease::InBack))
        .AppendCallback([wordRef, onComplete, done = std::make_shared<bool>(false)] {
            // Once, even if the timeline reports the callback time twice.
            if (*done)
                return;
            *done = true;
            // Runs while the word is still active, since hiding comes last.
            if (onComplete)
                onComplete();
            if (wordRef)
                wordRef->GetGameObject()->SetActive(false);
        });
}

}  // namespace Game::Scripts::UI
