/*
 * Turns a static request into a raise of InfoPanelSet, which each listening banner answers by
 * setting its text, growing into view and hiding after a delay. The static _initialized flag
 * decides whether a request is raised at once or parked on Initialized until a banner wakes.
 */
#include "game/screens/InfoPanel.h"

#include <memory>

#include "engine/core/ClassState.h"
#include "engine/tween/Tweens.h"
#include "runtime/coroutine/CoroutineController.h"

namespace Game::Scripts::UI {

void InfoPanel::SetInfoPanel(InfoType type) {
    if (_initialized) {
        InfoPanelSet.Raise(type);
        return;
    }
    // Held until a banner registers; the handler removes itself so each request is shown once.
    auto token = std::make_shared<engine::EventToken>();
    *token = Initialized.Add([token, type] {
        // The token sits behind a shared pointer because Add returns it only after this lambda has
        // been built.
        Initialized.Remove(*token);
        InfoPanelSet.Raise(type);
    });
}

std::string InfoPanel::TextFor(InfoType type) {
    switch (type) {
        case InfoType::CapacityFull:
            return "CAPACITY FULL";
        case InfoType::NextLevelUnlocked:
            return "NEXT LEVEL UNLOCKED";
    }
    return "";
}

void InfoPanel::ResetClassState() {
    InfoPanelSet.Clear();
    Initialized.Clear();
    _initialized = false;
}

void InfoPanel::Awake() {
    // Listening starts before Initialized is raised, because parked requests raise InfoPanelSet
    // from inside that call and would otherwise miss this banner.
    _token = InfoPanelSet.Add(this, &InfoPanel::OnInfoPanelSet);
    _initialized = true;
    Initialized.Raise();
}

void InfoPanel::OnDestroy() {
    InfoPanelSet.Remove(_token);
}

void InfoPanel::OnInfoPanelSet(InfoType type) {
    if (engine::ui::Text* text = _infoText.Get())
        text->SetText(TextFor(type));
    engine::GameObject* banner = _infoPanel.Get();
    if (!banner)
        return;
    engine::Transform* transform = banner->GetTransform();
    // The banner grows from nothing in 0.5 seconds and the 2-second wait starts only when that
    // ends, so it hides about 2.5 seconds after the request.
    transform->SetLocalScale(glm::vec3(0.0f));
    banner->SetActive(true);
    engine::Ref<engine::GameObject> bannerRef(banner);
    engine::Tweens::Scale(transform, 1.0f, 0.5f).OnComplete([bannerRef] {
        TavloCoroutine::CoroutineController::DoAfterGivenTime(2.0f, [bannerRef] {
            if (engine::GameObject* b = bannerRef.Get())
                b->SetActive(false);
        });
    });
}

}  // namespace Game::Scripts::UI

namespace {
// Reset with every other class's class-level state by engine::ClassState::ResetAll().
const engine::ClassState::Registration infoPanelClassState{&Game::Scripts::UI::InfoPanel::ResetClassState};
}  // namespace
