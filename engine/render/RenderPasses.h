#pragma once
// The renderer's passes, one file each: sky, lit meshes (opaque and transparent, instanced),
// blob shadows, 3D text labels, particles, trails and the UI. Each owns its shader program, vertex
// arrays and buffers, and keeps its per-frame scratch memory between frames. Used only by the
// renderer (Renderer.cpp runs them in that order for every camera, the UI last).

#include <GLES3/gl3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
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
    std::uint32_t order;  // gathering order: ties in a sort keep it, so frames draw alike
};

// One vertex of meshes merged on the CPU into a single draw: already in world space, with the
// instance's colours and texture transform applied (the lit shader then sees an identity model).
struct MergedVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
    glm::vec4 color;
    glm::vec4 emission;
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

// Draws each run of renderers that share a mesh and a texture in one instanced call. Meshes
// drawn once (the character's parts, walls, signs: each its own mesh) would cost a call apiece:
// neighbouring ones in the drawing order that share a texture are transformed on the CPU into one
// merged draw instead, which keeps the order (and so the look) of the frame. All instance data and
// merged vertices of a pass go to the GPU in one upload per frame.
class MeshPass {
public:
    // Meshes with more vertices than this are never merged (an instanced call is cheaper).
    static constexpr std::size_t kMergeVertexLimit = 4096;

    void Init();
    void Release();
    GLuint InstanceBuffer() const { return _opaqueStream.instances.Id(); }
    // Collects the visible meshes of `world` for this camera.
    void Gather(World& world, const CameraView& view);
    void DrawOpaque(PassContext& context, const CameraView& view, const glm::vec3& lightDirection,
                    const Color& lightColor, const RenderSettings& settings);
    void DrawTransparent(PassContext& context);
    const std::vector<DrawItem>& Opaque() const { return _opaque; }

private:
    struct Batch {
        std::size_t first = 0, count = 0;  // items
        bool merged = false;
        std::size_t firstIndex = 0, indexCount = 0;  // merged: into the pass's merged indices
        std::size_t instanceOffset = 0;              // instanced: first instance in the upload
    };
    struct Stream {
        gl::StreamBuffer instances;
        gl::StreamedGeometry merged;
        std::vector<MeshInstance> instanceData;
        std::vector<MergedVertex> vertices;
        std::vector<std::uint32_t> indices;
        std::vector<Batch> batches;
    };
    void DrawBatches(PassContext& context, std::vector<DrawItem>& items, Stream& stream);
    void AppendMerged(const DrawItem& item, Stream& stream);

    gl::Program _program;
    std::vector<DrawItem> _opaque, _transparent;
    Stream _opaqueStream, _transparentStream;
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
    std::vector<Instance> _all;  // the groups one after another, as uploaded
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
    std::u32string _text;  // the label being laid out, decoded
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
    // Textures one UI call can read from (one texture unit each).
    static constexpr int kTexturesPerCall = 4;

    void Init();
    void Release();
    void Draw(PassContext& context, World& world, glm::ivec2 targetSize);

private:
    struct Vertex {
        glm::vec2 position;  // target pixels, top-left origin
        glm::vec2 uv;
        glm::vec4 color;
        glm::vec4 clip;  // window pixels: x0, y0, x1, y1
        float slot;      // which of the call's textures
    };
    struct Call {
        const ui::UiBitmap* bitmaps[kTexturesPerCall] = {};
        int bitmapCount = 0;
        std::uint32_t firstIndex = 0, indexCount = 0;
        // The slot of `bitmap` in this call, adding it when there is room; -1 when full.
        int SlotOf(const ui::UiBitmap& bitmap);
    };
    gl::Program _program;
    gl::StreamedGeometry _geometry;
    std::vector<Vertex> _vertices;  // every list of the frame, kept between frames
    std::vector<std::uint32_t> _indices;
    std::vector<Call> _calls;
};

}  // namespace engine
