/*
 * Chooses between a renderer's shared and own material, and keeps the renderer in its world's
 * RenderScene list while it is enabled. The stored index must match the renderer's slot in that
 * list, so a removal also corrects the index of the renderer moved into the gap.
 */
#include "engine/render/MeshRenderer.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/RenderScene.h"

namespace engine {

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    _sharedMaterial = std::move(material);
    // Without this the old copy would still be drawn. References returned earlier by GetMaterial
    // are no longer valid after it.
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
    std::vector<MeshRenderer*>& list = RenderScene::Of(GetWorld()).Renderers();
    // Already listed: a second entry would draw the renderer twice.
    if (_sceneIndex < list.size() && list[_sceneIndex] == this)
        return;
    _sceneIndex = list.size();
    list.push_back(this);
}

void MeshRenderer::OnDisable() {
    std::vector<MeshRenderer*>& list = RenderScene::Of(GetWorld()).Renderers();
    if (_sceneIndex < list.size() && list[_sceneIndex] == this) {
        // The last renderer takes this one's place: the list's order carries no meaning.
        MeshRenderer* last = list.back();
        list[_sceneIndex] = last;
        last->_sceneIndex = _sceneIndex;
        list.pop_back();
    } else {
        RenderScene::RemoveFrom(list, this);
    }
    _sceneIndex = kNotListed;
}

}  // namespace engine
