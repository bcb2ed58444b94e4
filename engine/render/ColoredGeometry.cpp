// Vertex-coloured, textured triangles built on the CPU each frame and streamed to one vertex
// array (3D text labels and trails draw through it).

#include <cstddef>

#include "engine/render/GlShaders.h"
#include "engine/render/RenderPasses.h"

namespace engine {

void ColoredGeometry::Init() {
    _program.Build(shaders::kColoredVertex, shaders::kTexturedFragment);
    // Locations 0, 1 and 2 with 3, 4 and 2 floats have to match aPosition, aColor and aUv in
    // kColoredVertex.
    _geometry.Create(
        sizeof(Vertex),
        {{0, 3, offsetof(Vertex, position)}, {1, 4, offsetof(Vertex, color)}, {2, 2, offsetof(Vertex, uv)}});
}

void ColoredGeometry::Release() {
    _geometry.Release();
    _program.Release();
}

// Has to run before Draw, which relies on this program being current and on uMainTex reading unit
// 0, the unit Draw binds its texture to.
void ColoredGeometry::Begin(const CameraView& view) {
    _program.Use();
    _program.Set("uViewProjection", view.viewProjection);
    _program.Set("uMainTex", 0);
    // Without depth writes, overlapping triangles do not hide one another through the depth
    // buffer; with culling off they show from both sides.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
}

void ColoredGeometry::Draw(PassContext& context, const Buffers& buffers, GLuint texture) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    _geometry.Upload(buffers.vertices.data(), buffers.vertices.size() * sizeof(Vertex),
                     buffers.indices.data(), buffers.indices.size() * sizeof(std::uint32_t));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(buffers.indices.size()), GL_UNSIGNED_INT, nullptr);
    context.Count(static_cast<GLsizei>(buffers.indices.size()), 1);
}

void ColoredGeometry::End() {
    // A caller may turn the depth test off between draws, as LabelPass does for on-top labels, so
    // it is turned back on here.
    glEnable(GL_DEPTH_TEST);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

}  // namespace engine
