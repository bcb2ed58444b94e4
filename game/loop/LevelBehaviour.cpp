#include "game/loop/LevelBehaviour.h"

#include "engine/core/ClassState.h"
#include "engine/core/GameObject.h"
#include "engine/render/RenderSettings.h"
#include "game/loop/ConfettiBehaviour.h"
#include "runtime/coroutine/CoroutineController.h"

namespace Game::Scripts::Behaviours {

void LevelBehaviour::Initialize(std::function<void()> onInitialized) {
    if (Started.HasSubscribers())
        Started.Raise();
    // A template without a sky keeps the one already shown rather than drawing none.
    engine::RenderSettings::Of(GetWorld()).SetSkybox(_skybox);
    if (onInitialized)
        onInitialized();
}

void LevelBehaviour::Complete(bool isSuccess, float delayTime) {
    if (isSuccess)
        ConfettiBehaviour::Launch();
    TavloCoroutine::CoroutineController::DoAfterGivenTime(
        delayTime, [isSuccess] { Completed.Raise(isSuccess); }, std::nullopt, false, true);
}

void LevelBehaviour::ResetClassState() {
    Started.Clear();
    Completed.Clear();
}

}  // namespace Game::Scripts::Behaviours

namespace {
// Reset with every other class's class-level state by engine::ClassState::ResetAll().
const engine::ClassState::Registration levelBehaviourClassState{
    &Game::Scripts::Behaviours::LevelBehaviour::ResetClassState};
}  // namespace
