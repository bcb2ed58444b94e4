#pragma once
// The GPU copies of meshes and textures, keyed by the object's id and refreshed when its version
// changes. Copies not used for a while are released, so meshes and textures that went away free
// their GL objects too.

#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/Texture.h"

namespace engine {

class Mesh;
namespace ui {
struct UiBitmap;
}

struct GpuMesh {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ibo = 0;
    GLsizei indexCount = 0;
    std::uint64_t version = 0;
    long long lastUsed = 0;
};

class GpuCache {
public:
    // Cached objects not used for this many frames are released.
    static constexpr long long kEvictAfterFrames = 120;

    // `instanceBuffer` is the buffer every mesh's vertex array reads per-instance data from
    // (model matrix, colour, emission, texture transform).
    void Init(GLuint instanceBuffer);
    void Release();
    void BeginFrame() { ++_frame; }
    long long Frame() const { return _frame; }

    GpuMesh& Mesh(const engine::Mesh& mesh);
    // The GL texture of `texture` (white when null).
    GLuint Texture(const Texture2D* texture);
    GLuint UiTexture(const ui::UiBitmap& bitmap);
    const Texture2D* White() const { return _white.get(); }
    const Texture2D* SoftCircle() const { return _softCircle.get(); }
    // Releases what was not used lately.
    void Evict();

private:
    struct GpuTexture {
        GLuint id = 0;
        std::uint64_t version = 0;
        long long lastUsed = 0;
    };

    GLuint _instanceBuffer = 0;
    std::unordered_map<std::uint64_t, GpuMesh> _meshes;
    std::unordered_map<std::uint64_t, GpuTexture> _textures;
    std::unordered_map<std::uint64_t, GpuTexture> _uiTextures;
    std::shared_ptr<Texture2D> _white = std::make_shared<Texture2D>(1, 1);
    std::shared_ptr<Texture2D> _softCircle = Texture2D::SoftCircle(64);
    std::vector<float> _interleaved;  // kept between uploads
    long long _frame = 0;
};

}  // namespace engine
