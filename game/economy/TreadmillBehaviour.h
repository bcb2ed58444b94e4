#pragma once
// The belt under the character in the exchange area: its own copy of the belt material, whose
// texture scrolls endlessly while the exchange runs and stops where it is afterwards.

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace Game::Scripts::Economy {

class TreadmillBehaviour : public engine::Component {
public:
    // Seconds the belt texture takes to scroll by one whole repeat.
    static constexpr float ScrollDuration = 1.0f;

    void SetMeshRenderer(engine::MeshRenderer* renderer) { _meshRenderer = renderer; }
    engine::Material* BeltMaterial() const { return _material.get(); }
    bool IsRunning() const;

    void ToggleTradeMill(bool on);

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::MeshRenderer> _meshRenderer;
    // Shared with the renderer, so the scroll never writes to a material the renderer let go.
    std::shared_ptr<engine::Material> _material;
};

}  // namespace Game::Scripts::Economy
