#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/RenderScene.h"

namespace engine {

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    _sharedMaterial = std::move(material);
    _material.reset();
}

Material& MeshRenderer::GetMaterial() {
    if (!_material)
        _material = _sharedMaterial ? _sharedMaterial->Clone() : std::make_shared<Material>();
    return *_material;
}

Bounds MeshRenderer::WorldBounds() const {
    if (!_mesh)
        return Bounds(GetTransform()->Position(), glm::vec3(0));
    return TransformBounds(_mesh->GetBounds(), GetTransform()->LocalToWorldMatrix());
}

void MeshRenderer::OnEnable() {
    RenderScene::AddTo(RenderScene::Of(GetWorld()).Renderers(), this);
}

void MeshRenderer::OnDisable() {
    RenderScene::RemoveFrom(RenderScene::Of(GetWorld()).Renderers(), this);
}

}  // namespace engine
