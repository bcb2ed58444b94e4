// Particles: camera-facing quads, one instanced call per texture.

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/GlShaders.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderPasses.h"

namespace engine {

// Sets up one quad whose corners are shared by all particles. The index buffer belongs to the
// caller, and Release leaves it alone.
void ParticlePass::Init(GLuint quadIbo) {
    _program.Build(shaders::kParticleVertex, shaders::kTexturedFragment);
    _instances.Create(GL_ARRAY_BUFFER);
    // A unit quad from -0.5 to 0.5 in XY.
    const float billboard[] = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, 0.5f, 0};
    glGenBuffers(1, &_billboardVbo);
    glGenVertexArrays(1, &_vao);
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _billboardVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(billboard), billboard, GL_STATIC_DRAW);
    gl::VertexLayout(_billboardVbo, 3 * sizeof(float), {{0, 3, 0}});
    // The vertex array records this binding, so it must be made while _vao is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
    // Two vec4 per instance from location 3: position with size, then colour.
    gl::Vec4Layout(_instances.Id(), sizeof(Instance), 3, 2, true);
    glBindVertexArray(0);
}

void ParticlePass::Release() {
    glDeleteVertexArrays(1, &_vao);
    glDeleteBuffers(1, &_billboardVbo);
    _vao = _billboardVbo = 0;
    _instances.Release();
    _program.Release();
}

void ParticlePass::Draw(PassContext& context, World& world, const CameraView& view) {
    // Groups unused last frame go; the others keep their memory.
    std::erase_if(_groups, [](const auto& group) { return group.second.empty(); });
    // Clearing has to follow the erase above. The other way round, every group would look unused
    // and lose its memory.
    for (auto& [texture, instances] : _groups)
        instances.clear();
    bool any = false;
    for (ParticleSystem* system : RenderScene::Of(world).ParticleSystems()) {
        if (!system->IsActiveAndEnabled() || system->Particles().empty())
            continue;
        any = true;
        // Systems with the same texture share a group, and those without one use the cache's soft
        // circle.
        auto& group = _groups[system->texture ? system->texture.get() : context.cache.SoftCircle()];
        for (const Particle& p : system->Particles()) {
            const Color c = p.CurrentColor(system->OverLifetime()) * system->tint;
            group.push_back(
                {glm::vec4(system->WorldPosition(p), p.CurrentSize(system->OverLifetime())), Rgba(c)});
        }
    }
    if (!any)
        return;
    const Transform* t = view.camera.GetTransform();
    _program.Use();
    _program.Set("uViewProjection", view.viewProjection);
    _program.Set("uCameraRight", t->Right());
    _program.Set("uCameraUp", t->Up());
    _program.Set("uMainTex", 0);
    // Every group's instances in one upload; each call reads its own stretch of it.
    _all.clear();
    // The map is not changed between here and the draw loop, so both walk the groups in the same
    // order and the offsets below fit the upload.
    for (auto& [texture, instances] : _groups)
        _all.insert(_all.end(), instances.begin(), instances.end());
    // Particles do not write depth, so overlapping quads do not cut each other out; the mask is
    // restored after the last draw.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(_vao);
    _instances.Upload(_all.data(), _all.size() * sizeof(Instance));
    std::size_t offset = 0;
    for (auto& [texture, instances] : _groups) {
        if (instances.empty())
            continue;
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, context.cache.Texture(texture));
        // Points the instance attributes at this group's part of the buffer. With groups of 100
        // and 50 particles, the second starts at instance 100.
        gl::Vec4Layout(_instances.Id(), sizeof(Instance), 3, 2, true, offset * sizeof(Instance));
        // Six 16-bit indices make the quad's two triangles, so quadIbo has to hold unsigned
        // shorts.
        glDrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr,
                                static_cast<GLsizei>(instances.size()));
        context.Count(6, static_cast<GLsizei>(instances.size()));
        context.stats.particles += static_cast<int>(instances.size());
        offset += instances.size();
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

}  // namespace engine
