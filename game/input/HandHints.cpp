/*
 * Each hint's Animate hands the callback and text to the base class, subscribes to a static input
 * event and starts an endless tween on the hand. The matching gesture fires the handler, which
 * unsubscribes and calls OnFinish. Because the events are static, OnDestroy unsubscribes too,
 * covering a hint destroyed while it still waits. Without an input controller the animation still
 * plays, but no gesture ends it.
 */
#include "game/input/HandHints.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiSystem.h"
#include "game/input/InputController.h"

namespace Game::Scripts::Utility::Tutorials {

using ::Game::Scripts::Helpers::InputController;

namespace {

bool HasInputController() {
    engine::World* world = engine::World::CurrentOrNull();
    return world && world->FindObjectOfType<InputController>() != nullptr;
}

}  // namespace

// --- Tap ---------------------------------------------------------------------------------------

void TapTutorial::Animate(Callback onComplete, std::string text, float speedMultiplier) {
    TutorialBase::Animate(std::move(onComplete), std::move(text), 1);
    // Durations scale with the inverse of the multiplier: at 2, t is 0.5 and the 0.6 pulse takes
    // 0.3 each way.
    const float t = 1.0f / speedMultiplier;
    engine::Transform* hand = HandTransform();
    // A replay may find the hand in mid-pulse, so it is put back to full size before the new tween
    // starts from there.
    if (hand)
        hand->SetLocalScale(_initialScale);
    if (HasInputController()) {
        // One subscription at a time, even if a stopped play is still listening.
        InputController::PointerDown.Remove(this, &TapTutorial::OnPointerDown);
        InputController::PointerDown.Add(this, &TapTutorial::OnPointerDown);
    }
    if (hand)
        engine::Tweens::Scale(hand, _initialScale * 0.8f, 0.6f * t)
            .SetEase(engine::Ease::Linear)
            .SetLoops(-1, engine::LoopType::Yoyo);
}

void TapTutorial::OnPointerDown(glm::vec2) {
    // Unsubscribing comes before OnFinish, so that if finishing leads to another play, its new
    // subscription is not the one removed.
    InputController::PointerDown.Remove(this, &TapTutorial::OnPointerDown);
    OnFinish();
    if (engine::Transform* hand = HandTransform())
        hand->SetLocalScale(_initialScale);
}

void TapTutorial::OnDestroy() {
    InputController::PointerDown.Remove(this, &TapTutorial::OnPointerDown);
}

// --- Drag --------------------------------------------------------------------------------------

void DragTutorial::SetPathTransforms(std::vector<engine::Transform*> path) {
    _pathTransforms.assign(path.begin(), path.end());
    // Dropping the cached positions makes the next Animate read the new path.
    _pathPositions.reset();
}

void DragTutorial::Animate(Callback onComplete, std::string text, float speedMultiplier) {
    TutorialBase::Animate(std::move(onComplete), std::move(text), 1);
    (void)speedMultiplier;  // the path always takes one second
    // World positions are read once and reused by later plays, so moving the points afterwards has
    // no effect until SetPathTransforms is called. Points that no longer exist are left out.
    if (!_pathPositions) {
        std::vector<glm::vec3> positions;
        positions.reserve(_pathTransforms.size());
        for (const engine::Ref<engine::Transform>& point : _pathTransforms)
            if (const engine::Transform* each = point.Get())
                positions.push_back(each->Position());
        _pathPositions = std::move(positions);
    }
    engine::Transform* hand = HandTransform();
    // An empty path leaves the hand where it is and starts no tween, yet the hint still waits for
    // a drag.
    if (hand && !_pathPositions->empty()) {
        // The hint has just been shown: lay the UI out first, or the first layout of the hand would
        // put it back at its anchored place instead of carrying this move.
        engine::ui::UiSystem::Of(GetWorld()).Layout();
        hand->SetPosition(_pathPositions->front());
    }
    if (HasInputController()) {
        InputController::DragBegin.Remove(this, &DragTutorial::OnDragBegin);
        InputController::DragBegin.Add(this, &DragTutorial::OnDragBegin);
    }
    if (hand && !_pathPositions->empty())
        engine::Tweens::Path(hand, *_pathPositions, 1.0f)
            .SetEase(engine::Ease::Linear)
            .SetLoops(-1, engine::LoopType::Restart);
}

void DragTutorial::OnDragBegin(glm::vec3) {
    InputController::DragBegin.Remove(this, &DragTutorial::OnDragBegin);
    OnFinish();
}

void DragTutorial::OnDestroy() {
    InputController::DragBegin.Remove(this, &DragTutorial::OnDragBegin);
}

// --- Hold --------------------------------------------------------------------------------------

void HoldTutorial::Animate(Callback onComplete, std::string text, float speedMultiplier) {
    TutorialBase::Animate(std::move(onComplete), std::move(text), 1);
    const float t = 1.0f / speedMultiplier;
    engine::Transform* hand = HandTransform();
    if (hand)
        hand->SetLocalScale(_initialScale);
    if (HasInputController()) {
        InputController::PointerDown.Remove(this, &HoldTutorial::OnPointerDown);
        InputController::PointerDown.Add(this, &HoldTutorial::OnPointerDown);
    }
    // This check follows the subscription, so a hint without a hand or marker can still be
    // finished by a press.
    if (!hand || !holdPoint)
        return;
    // Appended steps run one after another and the joined one runs beside the step before it. At
    // multiplier 1 a round lasts 0.9 + 0.9 + 0.5 + 0.6 = 2.9; at 2 it lasts 0.45 + 0.45 + 0.5 +
    // 0.3 = 1.7, as the pause is not scaled.
    engine::Sequence sequence = engine::Tweens::NewSequence();
    sequence.Append(engine::Tweens::Scale(hand, _initialScale * 0.9f, 0.9f * t).SetEase(engine::Ease::Linear))
        .Append(
            engine::Tweens::Scale(holdPoint, _initialScale * 1.5f, 0.9f * t).SetEase(engine::Ease::Linear))
        .AppendInterval(0.5f)
        .Append(engine::Tweens::Scale(hand, _initialScale, 0.6f * t).SetEase(engine::Ease::Linear))
        .Join(engine::Tweens::Scale(holdPoint, _initialScale, 0.6f * t).SetEase(engine::Ease::Linear));
    // The last step returns the hand to its initial scale, so restarting the loop causes no jump
    // in it.
    sequence.SetLoops(-1, engine::LoopType::Restart);
}

void HoldTutorial::OnPointerDown(glm::vec2) {
    InputController::PointerDown.Remove(this, &HoldTutorial::OnPointerDown);
    OnFinish();
    if (engine::Transform* hand = HandTransform())
        hand->SetLocalScale(_initialScale);
}

void HoldTutorial::OnDestroy() {
    InputController::PointerDown.Remove(this, &HoldTutorial::OnPointerDown);
}

}  // namespace Game::Scripts::Utility::Tutorials
