#pragma once
// The renderer's passes, one file each: sky, lit meshes (opaque and transparent, instanced),
// blob shadows, 3D text labels, particles, trails and the UI. Each owns its shader program, vertex
// arrays and buffers, and keeps its per-frame scratch memory between frames. Used only by the
// renderer (Renderer.cpp runs them in that order for every camera, the UI last).

#include <GLES3/gl3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/base/Color.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GpuCache.h"
#include "engine/render/RenderScene.h"
#include "engine/render/VertexLayout.h"

namespace engine {

class Camera;
class Material;
class MeshRenderer;
class RenderSettings;
class World;

inline glm::vec3 Rgb(const Color& c) {
    return {c.r, c.g, c.b};
}
inline glm::vec4 Rgba(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

// What every pass draws with: the GPU cache and the frame's statistics.
struct PassContext {
    GpuCache& cache;
    RenderStats& stats;
    void Count(GLsizei indices, GLsizei instances) {
        ++stats.drawCalls;
        stats.triangles += static_cast<int>(indices / 3 * std::max(1, instances));
    }
};

// One drawn mesh as the lit shader reads it per instance.
struct MeshInstance {
    glm::mat4 model;
    glm::vec4 color;
    glm::vec4 emission;
    glm::vec4 uvTransform;  // scale.xy, offset.zw
};
static_assert(sizeof(MeshInstance) == 28 * sizeof(float));

// What must match for meshes to be drawn in one instanced call.
struct BatchKey {
    std::uint64_t mesh;
    std::uint64_t texture;
    bool unlit;
    auto operator<=>(const BatchKey&) const = default;
};

struct DrawItem {
    BatchKey key;
    const Mesh* mesh;
    const Texture2D* texture;
    const MeshRenderer* owner;
    MeshInstance instance;
    float distance;
};

// The six planes of a view-projection matrix, for culling bounding spheres.
struct Frustum {
    glm::vec4 planes[6];
    explicit Frustum(const glm::mat4& m);
    bool SphereVisible(const glm::vec3& c, float radius) const;
};

// The camera's view as the passes need it.
struct CameraView {
    Camera& camera;
    glm::mat4 viewProjection;
    glm::vec3 eye;
    glm::vec3 forward;
};

class SkyPass {
public:
    void Init();
    void Release();
    void Draw(PassContext& context, const CameraView& view, const Material& skybox);

private:
    gl::Program _program;
    GLuint _vao = 0;
};

class MeshPass {
public:
    void Init();
    void Release();
    GLuint InstanceBuffer() const { return _instances.Id(); }
    // Collects the visible meshes of `world` for this camera.
    void Gather(World& world, const CameraView& view);
    void DrawOpaque(PassContext& context, const CameraView& view, const glm::vec3& lightDirection,
                    const Color& lightColor, const RenderSettings& settings);
    void DrawTransparent(PassContext& context);
    const std::vector<DrawItem>& Opaque() const { return _opaque; }

private:
    void DrawBatches(PassContext& context, std::vector<DrawItem>& items, bool sorted);

    gl::Program _program;
    gl::StreamBuffer _instances;
    std::vector<DrawItem> _opaque, _transparent;
    std::vector<MeshInstance> _batch;
};

class ShadowPass {
public:
    void Init(GLuint quadVbo, GLuint quadIbo);
    void Release();
    void Draw(PassContext& context, const CameraView& view, const RenderSettings& settings,
              const std::vector<DrawItem>& casters, const glm::vec3& lightDirection);

private:
    struct Blob {
        glm::vec4 centerRadius;
        glm::vec4 params;  // strength, x stretch, z stretch
    };
    gl::Program _program;
    GLuint _vao = 0;
    gl::StreamBuffer _instances;
    std::vector<Blob> _blobs;
};

class ParticlePass {
public:
    void Init(GLuint quadIbo);
    void Release();
    void Draw(PassContext& context, World& world, const CameraView& view);

private:
    struct Instance {
        glm::vec4 positionSize;
        glm::vec4 color;
    };
    gl::Program _program;
    GLuint _vao = 0, _billboardVbo = 0;
    gl::StreamBuffer _instances;
    std::map<const Texture2D*, std::vector<Instance>> _groups;
};

// Textured, vertex-coloured triangles in world space, built on the CPU each frame (labels, trails).
class ColoredGeometry {
public:
    struct Vertex {
        glm::vec3 position;
        glm::vec4 color;
        glm::vec2 uv;
    };
    struct Buffers {
        std::vector<Vertex> vertices;
        std::vector<std::uint32_t> indices;
        void Clear() {
            vertices.clear();
            indices.clear();
        }
    };

    void Init();
    void Release();
    // Uses the program with the camera's view-projection and binds the vertex array.
    void Begin(const CameraView& view);
    void Draw(PassContext& context, const Buffers& buffers, GLuint texture);
    void End();

private:
    gl::Program _program;
    gl::StreamedGeometry _geometry;
};

class LabelPass {
public:
    void Draw(PassContext& context, World& world, const CameraView& view, ColoredGeometry& geometry);

private:
    struct Quad {
        glm::vec2 min, max, uvMin, uvMax;
        int line;
    };
    struct Offset {
        glm::vec2 offset;
        glm::vec4 color;
    };
    // Grouped by whether the group is drawn over the scene (on-top labels go last) and by atlas.
    std::map<std::pair<bool, const ui::UiBitmap*>, ColoredGeometry::Buffers> _groups;
    std::vector<std::shared_ptr<const ui::UiBitmap>> _atlases;
    std::vector<Quad> _quads;
    std::vector<float> _lineWidths;
    std::vector<Offset> _offsets;
    bool _reportedFontError = false;
};

class TrailPass {
public:
    void Draw(PassContext& context, World& world, const CameraView& view, ColoredGeometry& geometry);

private:
    std::map<const Texture2D*, ColoredGeometry::Buffers> _groups;
};

class UiPass {
public:
    void Init();
    void Release();
    void Draw(PassContext& context, World& world, glm::ivec2 targetSize);

private:
    gl::Program _program;
    gl::StreamedGeometry _geometry;
};

}  // namespace engine
