// Blob shadows: a soft dark disc on the ground plane under every shadow-casting opaque mesh,
// stretched to its footprint and fading with its height, all in one instanced call.

#include <algorithm>

#include "engine/render/GlShaders.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderPasses.h"
#include "engine/render/RenderSettings.h"

namespace engine {

void ShadowPass::Init(GLuint quadVbo, GLuint quadIbo) {
    _program.Build(shaders::kShadowVertex, shaders::kShadowFragment);
    _instances.Create(GL_ARRAY_BUFFER);
    glGenVertexArrays(1, &_vao);
    glBindVertexArray(_vao);
    gl::VertexLayout(quadVbo, 3 * sizeof(float), {{0, 3, 0}});
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
    gl::Vec4Layout(_instances.Id(), sizeof(Blob), 3, 2, true);
    glBindVertexArray(0);
}

void ShadowPass::Release() {
    glDeleteVertexArrays(1, &_vao);
    _vao = 0;
    _instances.Release();
    _program.Release();
}

void ShadowPass::Draw(PassContext& context, const CameraView& view, const RenderSettings& settings,
                      const std::vector<DrawItem>& casters, const glm::vec3& lightDirection) {
    _program.Use();
    _program.Set("uViewProjection", view.viewProjection);
    const float plane = settings.shadowPlaneHeight;
    _blobs.clear();
    for (const DrawItem& caster : casters) {
        if (!caster.owner->CastShadows())
            continue;
        const Bounds bounds = TransformBounds(caster.mesh->GetBounds(), caster.instance.model);
        const glm::vec3 size = bounds.Size();
        // Flat things (floors) and things at or below the ground throw no blob.
        if (size.y < 0.02f || bounds.Max().y <= plane + 0.01f)
            continue;
        const float radius = 0.5f * std::max(size.x, size.z) * 1.3f;
        const float height = std::max(0.0f, bounds.Min().y - plane);
        const float fade = std::clamp(1.0f - height / (4.0f * radius + 1.0f), 0.0f, 1.0f);
        if (fade <= 0)
            continue;
        glm::vec3 center = bounds.center;
        // Slide the blob along the light a little so it sits where the shadow would fall.
        if (lightDirection.y < -0.2f) {
            const float t = (center.y - plane) / -lightDirection.y;
            center += glm::vec3(lightDirection.x, 0, lightDirection.z) * t * 0.25f;
        }
        center.y = plane + 0.01f;
        _blobs.push_back({glm::vec4(center, radius),
                          glm::vec4(settings.shadowStrength * fade, size.x >= size.z ? 1.0f : size.x / size.z,
                                    size.z >= size.x ? 1.0f : size.z / size.x, 0)});
    }
    if (_blobs.empty())
        return;
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -1.0f);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(_vao);
    _instances.Upload(_blobs.data(), _blobs.size() * sizeof(Blob));
    glDrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(_blobs.size()));
    context.Count(6, static_cast<GLsizei>(_blobs.size()));
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
}

}  // namespace engine
