#include "game/economy/TreadmillBehaviour.h"

#include "engine/tween/Tweens.h"

namespace Game::Scripts::Economy {

void TreadmillBehaviour::Awake() {
    engine::MeshRenderer* renderer = _meshRenderer.Get();
    if (renderer == nullptr || !renderer->SharedMaterial())
        return;
    _material = renderer->SharedMaterial()->Clone();
    renderer->SetSharedMaterial(_material);
}

bool TreadmillBehaviour::IsRunning() const {
    return _material != nullptr && engine::Tweens::IsTweening(_material.get());
}

void TreadmillBehaviour::ToggleTradeMill(bool on) {
    if (!_material)
        return;
    // A second start would stack two scrolls on the same offset.
    engine::Tweens::Kill(_material.get());
    if (!on)
        return;
    const glm::vec2 offset = _material->MainTextureOffset();
    engine::Tweens::TextureOffset(_material.get(), offset + glm::vec2(0.0f, 1.0f), ScrollDuration)
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Incremental);
}

void TreadmillBehaviour::OnDestroy() {
    // The material is not a scene object, so its tweens would outlive the belt without this.
    if (_material)
        engine::Tweens::Kill(_material.get());
    _material.reset();
}

}  // namespace Game::Scripts::Economy
