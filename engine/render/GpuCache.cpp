/*
 * Uploads meshes, textures and UI bitmaps to GL on first request and hands back the same GL
 * objects until the source's version changes. Each lookup stamps its entry with the current frame
 * number, and Evict compares those stamps with the frame counter that BeginFrame advances. World
 * textures and UI bitmaps live in separate maps, so equal ids in the two do not clash.
 */
#include "engine/render/GpuCache.h"

#include "engine/render/Mesh.h"
#include "engine/render/RenderPasses.h"
#include "engine/render/VertexLayout.h"
#include "engine/ui/UiDrawList.h"

namespace engine {

// Has to come before the first Mesh call: a vertex array records this buffer when it is created
// and is not updated afterwards.
void GpuCache::Init(GLuint instanceBuffer) {
    _instanceBuffer = instanceBuffer;
}

// Clearing the maps drops the deleted names, so a later lookup creates new objects instead of
// returning dead ones.
void GpuCache::Release() {
    for (auto& [id, m] : _meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    _meshes.clear();
    for (auto* cache : {&_textures, &_uiTextures}) {
        for (auto& [id, t] : *cache)
            glDeleteTextures(1, &t.id);
        cache->clear();
    }
}

// The returned reference survives later insertions into the map, but not the removal of its entry
// by Evict or Release.
GpuMesh& GpuCache::Mesh(const engine::Mesh& mesh) {
    GpuMesh& gpu = _meshes[mesh.Id()];
    gpu.lastUsed = _frame;
    // The vao test is needed besides the version: a new entry starts at version 0, which alone
    // could pass for up to date.
    if (gpu.vao && gpu.version == mesh.Version())
        return gpu;
    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ibo);
        glBindVertexArray(gpu.vao);
        // Position, normal and texture coordinate interleaved, then the instance's data.
        gl::VertexLayout(gpu.vbo, 8 * sizeof(float),
                         {{0, 3, 0}, {1, 3, 3 * sizeof(float)}, {2, 2, 6 * sizeof(float)}});
        gl::Vec4Layout(_instanceBuffer, sizeof(MeshInstance), 3, sizeof(MeshInstance) / sizeof(glm::vec4),
                       true);
        // The index buffer binding is stored in the vertex array, so binding the array is enough
        // on later uploads. The GL_ARRAY_BUFFER binding is not, which is why the vertex buffer is
        // bound again before its upload.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
    } else {
        glBindVertexArray(gpu.vao);
    }
    // Eight floats per vertex make a stride of 32 bytes, with the normal at 12 and the texture
    // coordinate at 24. Vertices beyond the end of a shorter normals or uvs array get an upward
    // normal or (0, 0).
    _interleaved.clear();
    _interleaved.reserve(mesh.positions.size() * 8);
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        const glm::vec3 n = i < mesh.normals.size() ? mesh.normals[i] : glm::vec3(0, 1, 0);
        const glm::vec2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : glm::vec2(0);
        _interleaved.insert(_interleaved.end(), {mesh.positions[i].x, mesh.positions[i].y,
                                                 mesh.positions[i].z, n.x, n.y, n.z, uv.x, uv.y});
    }
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_interleaved.size() * sizeof(float)),
                 _interleaved.data(), GL_DYNAMIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)), mesh.indices.data(),
                 GL_DYNAMIC_DRAW);
    gpu.indexCount = static_cast<GLsizei>(mesh.indices.size());
    gpu.version = mesh.Version();
    // Unbinding keeps a later index buffer binding from replacing the one stored in this mesh's
    // vertex array.
    glBindVertexArray(0);
    return gpu;
}

GLuint GpuCache::Texture(const Texture2D* texture) {
    if (!texture)
        texture = _white.get();
    GpuTexture& gpu = _textures[texture->Id()];
    gpu.lastUsed = _frame;
    if (gpu.id && gpu.version == texture->Version())
        return gpu.id;
    if (!gpu.id)
        glGenTextures(1, &gpu.id);
    glBindTexture(GL_TEXTURE_2D, gpu.id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->Width(), texture->Height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, texture->Pixels().data());
    // One level is uploaded, so the minifying filter must not use mipmaps; GL's default does, and
    // the texture would count as incomplete. Filter and wrap take effect together with an upload.
    const bool point = texture->filter == TextureFilter::Point;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    const GLint wrap = texture->wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    gpu.version = texture->Version();
    return gpu.id;
}

GLuint GpuCache::UiTexture(const ui::UiBitmap& bitmap) {
    GpuTexture& gpu = _uiTextures[bitmap.id];
    gpu.lastUsed = _frame;
    if (gpu.id && gpu.version == bitmap.version)
        return gpu.id;
    if (!gpu.id)
        glGenTextures(1, &gpu.id);
    glBindTexture(GL_TEXTURE_2D, gpu.id);
    // A bitmap without a size or with too few bytes becomes a single white texel, so GL does not
    // read past the pixels. For 256 x 128 at least 131072 bytes are needed. The version is
    // recorded either way, so the next try comes with a new version.
    const bool valid = bitmap.width > 0 && bitmap.height > 0 &&
                       bitmap.pixels.size() >= static_cast<std::size_t>(bitmap.width) *
                                                   static_cast<std::size_t>(bitmap.height) * 4;
    const std::uint8_t whiteTexel[4] = {255, 255, 255, 255};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, valid ? bitmap.width : 1, valid ? bitmap.height : 1, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, valid ? bitmap.pixels.data() : whiteTexel);
    // 4 is GL's default, put back for uploads that do not set the alignment themselves.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gpu.version = bitmap.version;
    return gpu.id;
}

void GpuCache::Evict() {
    for (auto it = _meshes.begin(); it != _meshes.end();) {
        // An entry last used in frame 10 survives frame 130 (120 is not more than 120) and goes in
        // frame 131.
        if (_frame - it->second.lastUsed > kEvictAfterFrames) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = _meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto* cache : {&_textures, &_uiTextures}) {
        for (auto it = cache->begin(); it != cache->end();) {
            if (_frame - it->second.lastUsed > kEvictAfterFrames) {
                glDeleteTextures(1, &it->second.id);
                it = cache->erase(it);
            } else {
                ++it;
            }
        }
    }
}

}  // namespace engine
