// Lit and unlit meshes: the visible renderers of the scene, culled against the camera's frustum,
// drawn in instanced batches of one mesh and texture (opaque ones grouped, transparent ones far to
// near).

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/GlShaders.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderPasses.h"
#include "engine/render/RenderSettings.h"

namespace engine {

Frustum::Frustum(const glm::mat4& m) {
    const glm::vec4 r0{m[0][0], m[1][0], m[2][0], m[3][0]};
    const glm::vec4 r1{m[0][1], m[1][1], m[2][1], m[3][1]};
    const glm::vec4 r2{m[0][2], m[1][2], m[2][2], m[3][2]};
    const glm::vec4 r3{m[0][3], m[1][3], m[2][3], m[3][3]};
    planes[0] = r3 + r0;
    planes[1] = r3 - r0;
    planes[2] = r3 + r1;
    planes[3] = r3 - r1;
    planes[4] = r3 + r2;
    planes[5] = r3 - r2;
}

bool Frustum::SphereVisible(const glm::vec3& c, float radius) const {
    for (const glm::vec4& p : planes) {
        const float length = glm::length(glm::vec3(p));
        if (glm::dot(glm::vec3(p), c) + p.w < -radius * length)
            return false;
    }
    return true;
}

void MeshPass::Init() {
    _program.Build(shaders::kLitVertex, shaders::kLitFragment);
    _instances.Create(GL_ARRAY_BUFFER);
}

void MeshPass::Release() {
    _instances.Release();
    _program.Release();
}

void MeshPass::Gather(World& world, const CameraView& view) {
    _opaque.clear();
    _transparent.clear();
    const Frustum frustum(view.viewProjection);
    for (MeshRenderer* renderer : RenderScene::Of(world).Renderers()) {
        if (!renderer->IsActiveAndEnabled())
            continue;
        const Material* material = renderer->DrawnMaterial();
        if (!material || material->Kind() == ShaderKind::Sky)
            continue;
        const Mesh* mesh = renderer->MeshForDrawing();
        if (!mesh || mesh->indices.empty())
            continue;
        const glm::mat4 model = renderer->GetTransform()->LocalToWorldMatrix();
        const Bounds bounds = TransformBounds(mesh->GetBounds(), model);
        const glm::vec3 center = bounds.center;
        if (!frustum.SphereVisible(center, glm::length(bounds.extents)))
            continue;
        const Texture2D* texture = material->MainTexture().get();
        DrawItem item{{mesh->Id(), texture ? texture->Id() : 0, material->Kind() == ShaderKind::Unlit},
                      mesh,
                      texture,
                      renderer,
                      {model, Rgba(material->GetColor()), Rgba(material->GetColor("_EmissionColor")),
                       glm::vec4(material->MainTextureScale(), material->MainTextureOffset())},
                      glm::dot(center - view.eye, view.forward)};
        (material->IsTransparent() ? _transparent : _opaque).push_back(item);
    }
}

void MeshPass::DrawOpaque(PassContext& context, const CameraView& view, const glm::vec3& lightDirection,
                          const Color& lightColor, const RenderSettings& settings) {
    _program.Use();
    _program.Set("uViewProjection", view.viewProjection);
    _program.Set("uLightDirection", lightDirection);
    _program.Set("uLightColor", Rgb(lightColor));
    _program.Set("uAmbientSky", Rgb(settings.ambientSkyColor));
    _program.Set("uAmbientGround", Rgb(settings.ambientGroundColor));
    _program.Set("uCameraPosition", view.eye);
    _program.Set("uMainTex", 0);
    DrawBatches(context, _opaque, false);
}

void MeshPass::DrawTransparent(PassContext& context) {
    if (_transparent.empty())
        return;
    // Far to near; neighbours that share a batch key still go together.
    std::stable_sort(_transparent.begin(), _transparent.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    _program.Use();
    DrawBatches(context, _transparent, true);
    glDepthMask(GL_TRUE);
}

void MeshPass::DrawBatches(PassContext& context, std::vector<DrawItem>& items, bool sorted) {
    if (items.empty())
        return;
    if (!sorted)
        std::stable_sort(items.begin(), items.end(),
                         [](const DrawItem& a, const DrawItem& b) { return a.key < b.key; });
    std::size_t start = 0;
    while (start < items.size()) {
        std::size_t end = start + 1;
        while (end < items.size() && items[end].key == items[start].key)
            ++end;
        _batch.clear();
        for (std::size_t i = start; i < end; ++i)
            _batch.push_back(items[i].instance);
        GpuMesh& gpu = context.cache.Mesh(*items[start].mesh);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, context.cache.Texture(items[start].texture));
        _program.Set("uUnlit", items[start].key.unlit ? 1 : 0);
        _instances.Upload(_batch.data(), _batch.size() * sizeof(MeshInstance));
        glBindVertexArray(gpu.vao);
        glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(_batch.size()));
        context.Count(gpu.indexCount, static_cast<GLsizei>(_batch.size()));
        ++context.stats.batches;
        context.stats.instances += static_cast<int>(_batch.size());
        start = end;
    }
    glBindVertexArray(0);
}

}  // namespace engine
