#include "engine/render/Renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <map>
#include <tuple>
#include <unordered_map>

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/base/Utf8.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/GlShaders.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/TextLabel.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Font.h"

namespace engine {
namespace {

// Cached GPU objects not used for this many frames are released.
constexpr long long kEvictAfterFrames = 120;

struct InstanceData {
    glm::mat4 model;
    glm::vec4 color;
    glm::vec4 emission;
    glm::vec4 uvTransform;  // scale.xy, offset.zw
};
static_assert(sizeof(InstanceData) == 28 * sizeof(float));

struct ShadowInstance {
    glm::vec4 centerRadius;
    glm::vec4 params;  // strength, x stretch, z stretch
};

struct ParticleInstance {
    glm::vec4 positionSize;
    glm::vec4 color;
};

struct ColoredVertex {
    glm::vec3 position;
    glm::vec4 color;
    glm::vec2 uv;
};

glm::vec3 Rgb(const Color& c) {
    return {c.r, c.g, c.b};
}
glm::vec4 Rgba(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

GLuint Compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        Log::Errorf("Shader did not compile: {}", log);
    }
    return shader;
}

class Program {
public:
    void Build(const char* vertex, const char* fragment) {
        const GLuint vs = Compile(GL_VERTEX_SHADER, vertex);
        const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment);
        _id = glCreateProgram();
        glAttachShader(_id, vs);
        glAttachShader(_id, fs);
        glLinkProgram(_id);
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(_id, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[2048] = {};
            glGetProgramInfoLog(_id, sizeof(log), nullptr, log);
            Log::Errorf("Shader program did not link: {}", log);
        }
    }
    void Release() {
        if (_id)
            glDeleteProgram(_id);
        _id = 0;
    }
    void Use() const { glUseProgram(_id); }
    GLint Location(const char* name) {
        auto it = _locations.find(name);
        if (it != _locations.end())
            return it->second;
        const GLint location = glGetUniformLocation(_id, name);
        _locations.emplace(name, location);
        return location;
    }
    void Set(const char* name, const glm::mat4& m) {
        glUniformMatrix4fv(Location(name), 1, GL_FALSE, glm::value_ptr(m));
    }
    void Set(const char* name, const glm::vec3& v) { glUniform3fv(Location(name), 1, glm::value_ptr(v)); }
    void Set(const char* name, const glm::vec2& v) { glUniform2fv(Location(name), 1, glm::value_ptr(v)); }
    void Set(const char* name, float v) { glUniform1f(Location(name), v); }
    void Set(const char* name, int v) { glUniform1i(Location(name), v); }

private:
    GLuint _id = 0;
    std::unordered_map<std::string, GLint> _locations;
};

struct GpuMesh {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ibo = 0;
    GLsizei indexCount = 0;
    std::uint64_t version = 0;
    long long lastUsed = 0;
};

struct GpuTexture {
    GLuint id = 0;
    std::uint64_t version = 0;
    long long lastUsed = 0;
};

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
    InstanceData instance;
    float distance;
};

struct Frustum {
    glm::vec4 planes[6];
    explicit Frustum(const glm::mat4& m) {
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
    bool SphereVisible(const glm::vec3& c, float radius) const {
        for (const glm::vec4& p : planes) {
            const float length = glm::length(glm::vec3(p));
            if (glm::dot(glm::vec3(p), c) + p.w < -radius * length)
                return false;
        }
        return true;
    }
};

}  // namespace

struct Renderer::Impl {
    Program lit, sky, shadow, particle, colored, ui;
    GLuint framebuffer = 0, colorBuffer = 0, depthBuffer = 0;
    glm::ivec2 targetSize{0, 0};
    GLuint instanceBuffer = 0;
    GLuint skyVao = 0;
    GLuint quadVbo = 0, quadIbo = 0;
    GLuint shadowVao = 0, shadowInstances = 0;
    GLuint particleVao = 0, particleInstances = 0;
    GLuint coloredVao = 0, coloredVbo = 0, coloredIbo = 0;
    GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
    std::unordered_map<std::uint64_t, GpuMesh> meshes;
    std::unordered_map<std::uint64_t, GpuTexture> textures;
    std::unordered_map<std::uint64_t, GpuTexture> uiTextures;
    std::shared_ptr<Texture2D> white = std::make_shared<Texture2D>(1, 1);
    std::shared_ptr<Texture2D> softCircle = Texture2D::SoftCircle(64);
    long long frame = 0;
    RenderStats stats;
    bool reportedGlError = false;

    void Init();
    void Release();
    void EnsureTarget(glm::ivec2 size);
    GpuMesh& Upload(const Mesh& mesh);
    GLuint Texture(const Texture2D* texture);
    GLuint UiTexture(const ui::UiBitmap& bitmap);
    void Evict();
    void DrawCamera(World& world, Camera& camera);
    void DrawBatches(std::vector<DrawItem>& items, bool sorted);
    void DrawShadows(World& world, const std::vector<DrawItem>& casters,
                     const std::vector<const MeshRenderer*>& owners, const glm::vec3& lightDirection);
    void DrawParticles(World& world, Camera& camera);
    void DrawTrails(World& world, Camera& camera);
    void DrawLabels(World& world, Camera& camera);
    bool reportedFontError = false;
    void DrawUi(World& world);
    void Count(GLsizei indices, GLsizei instances) {
        ++stats.drawCalls;
        stats.triangles += static_cast<int>(indices / 3 * std::max(1, instances));
    }
};

void Renderer::Impl::Init() {
    lit.Build(shaders::kLitVertex, shaders::kLitFragment);
    sky.Build(shaders::kSkyVertex, shaders::kSkyFragment);
    shadow.Build(shaders::kShadowVertex, shaders::kShadowFragment);
    particle.Build(shaders::kParticleVertex, shaders::kTexturedFragment);
    colored.Build(shaders::kColoredVertex, shaders::kTexturedFragment);
    ui.Build(shaders::kUiVertex, shaders::kTexturedFragment);

    glGenBuffers(1, &instanceBuffer);
    glGenVertexArrays(1, &skyVao);

    // A unit quad from -1 to 1 in XZ (shadows) which the particle shader reads as XY from -0.5 to 0.5.
    const float quad[] = {-1, 0, -1, 1, 0, -1, 1, 0, 1, -1, 0, 1};
    const float billboard[] = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, 0.5f, 0};
    const std::uint16_t quadIndices[] = {0, 1, 2, 0, 2, 3};
    glGenBuffers(1, &quadIbo);
    glGenBuffers(1, &quadVbo);
    GLuint billboardVbo = 0;
    glGenBuffers(1, &billboardVbo);

    glGenVertexArrays(1, &shadowVao);
    glBindVertexArray(shadowVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(quadIndices), quadIndices, GL_STATIC_DRAW);
    glGenBuffers(1, &shadowInstances);
    glBindBuffer(GL_ARRAY_BUFFER, shadowInstances);
    for (GLuint i = 0; i < 2; ++i) {
        glEnableVertexAttribArray(3 + i);
        glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(ShadowInstance),
                              reinterpret_cast<void*>(static_cast<std::uintptr_t>(i * sizeof(glm::vec4))));
        glVertexAttribDivisor(3 + i, 1);
    }

    glGenVertexArrays(1, &particleVao);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, billboardVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(billboard), billboard, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
    glGenBuffers(1, &particleInstances);
    glBindBuffer(GL_ARRAY_BUFFER, particleInstances);
    for (GLuint i = 0; i < 2; ++i) {
        glEnableVertexAttribArray(3 + i);
        glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                              reinterpret_cast<void*>(static_cast<std::uintptr_t>(i * sizeof(glm::vec4))));
        glVertexAttribDivisor(3 + i, 1);
    }

    glGenVertexArrays(1, &coloredVao);
    glBindVertexArray(coloredVao);
    glGenBuffers(1, &coloredVbo);
    glGenBuffers(1, &coloredIbo);
    glBindBuffer(GL_ARRAY_BUFFER, coloredVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, coloredIbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ColoredVertex),
                          reinterpret_cast<void*>(offsetof(ColoredVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ColoredVertex),
                          reinterpret_cast<void*>(offsetof(ColoredVertex, color)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(ColoredVertex),
                          reinterpret_cast<void*>(offsetof(ColoredVertex, uv)));

    glGenVertexArrays(1, &uiVao);
    glBindVertexArray(uiVao);
    glGenBuffers(1, &uiVbo);
    glGenBuffers(1, &uiIbo);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ui::UiVertex),
                          reinterpret_cast<void*>(offsetof(ui::UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ui::UiVertex),
                          reinterpret_cast<void*>(offsetof(ui::UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ui::UiVertex),
                          reinterpret_cast<void*>(offsetof(ui::UiVertex, color)));
    glBindVertexArray(0);
}

void Renderer::Impl::Release() {
    for (auto& [id, m] : meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    meshes.clear();
    for (auto* cache : {&textures, &uiTextures}) {
        for (auto& [id, t] : *cache)
            glDeleteTextures(1, &t.id);
        cache->clear();
    }
    GLuint vaos[] = {skyVao, shadowVao, particleVao, coloredVao, uiVao};
    glDeleteVertexArrays(5, vaos);
    GLuint buffers[] = {instanceBuffer, quadVbo, quadIbo, shadowInstances, particleInstances, coloredVbo,
                        coloredIbo,     uiVbo,   uiIbo};
    glDeleteBuffers(9, buffers);
    if (framebuffer)
        glDeleteFramebuffers(1, &framebuffer);
    GLuint renderbuffers[] = {colorBuffer, depthBuffer};
    glDeleteRenderbuffers(2, renderbuffers);
    for (Program* p : {&lit, &sky, &shadow, &particle, &colored, &ui})
        p->Release();
}

void Renderer::Impl::EnsureTarget(glm::ivec2 size) {
    size = glm::max(size, glm::ivec2(1));
    if (framebuffer && size == targetSize)
        return;
    if (!framebuffer) {
        glGenFramebuffers(1, &framebuffer);
        glGenRenderbuffers(1, &colorBuffer);
        glGenRenderbuffers(1, &depthBuffer);
    }
    targetSize = size;
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Errorf("The render target of {}x{} is not usable", size.x, size.y);
}

GpuMesh& Renderer::Impl::Upload(const Mesh& mesh) {
    GpuMesh& gpu = meshes[mesh.Id()];
    gpu.lastUsed = frame;
    if (gpu.vao && gpu.version == mesh.Version())
        return gpu;
    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ibo);
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                              reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                              reinterpret_cast<void*>(6 * sizeof(float)));
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        for (GLuint i = 0; i < 7; ++i) {
            glEnableVertexAttribArray(3 + i);
            glVertexAttribPointer(
                3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                reinterpret_cast<void*>(static_cast<std::uintptr_t>(i * sizeof(glm::vec4))));
            glVertexAttribDivisor(3 + i, 1);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
    } else {
        glBindVertexArray(gpu.vao);
    }
    std::vector<float> interleaved;
    interleaved.reserve(mesh.positions.size() * 8);
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        const glm::vec3 n = i < mesh.normals.size() ? mesh.normals[i] : glm::vec3(0, 1, 0);
        const glm::vec2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : glm::vec2(0);
        interleaved.insert(interleaved.end(), {mesh.positions[i].x, mesh.positions[i].y, mesh.positions[i].z,
                                               n.x, n.y, n.z, uv.x, uv.y});
    }
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
                 interleaved.data(), GL_DYNAMIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)), mesh.indices.data(),
                 GL_DYNAMIC_DRAW);
    gpu.indexCount = static_cast<GLsizei>(mesh.indices.size());
    gpu.version = mesh.Version();
    glBindVertexArray(0);
    return gpu;
}

GLuint Renderer::Impl::Texture(const Texture2D* texture) {
    if (!texture)
        texture = white.get();
    GpuTexture& gpu = textures[texture->Id()];
    gpu.lastUsed = frame;
    if (gpu.id && gpu.version == texture->Version())
        return gpu.id;
    if (!gpu.id)
        glGenTextures(1, &gpu.id);
    glBindTexture(GL_TEXTURE_2D, gpu.id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->Width(), texture->Height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, texture->Pixels().data());
    const bool point = texture->filter == TextureFilter::Point;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    const GLint wrap = texture->wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    gpu.version = texture->Version();
    return gpu.id;
}

GLuint Renderer::Impl::UiTexture(const ui::UiBitmap& bitmap) {
    GpuTexture& gpu = uiTextures[bitmap.id];
    gpu.lastUsed = frame;
    if (gpu.id && gpu.version == bitmap.version)
        return gpu.id;
    if (!gpu.id)
        glGenTextures(1, &gpu.id);
    glBindTexture(GL_TEXTURE_2D, gpu.id);
    const bool valid = bitmap.width > 0 && bitmap.height > 0 &&
                       bitmap.pixels.size() >= static_cast<std::size_t>(bitmap.width) *
                                                   static_cast<std::size_t>(bitmap.height) * 4;
    const std::uint8_t whiteTexel[4] = {255, 255, 255, 255};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, valid ? bitmap.width : 1, valid ? bitmap.height : 1, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, valid ? bitmap.pixels.data() : whiteTexel);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gpu.version = bitmap.version;
    return gpu.id;
}

void Renderer::Impl::Evict() {
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (frame - it->second.lastUsed > kEvictAfterFrames) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto* cache : {&textures, &uiTextures}) {
        for (auto it = cache->begin(); it != cache->end();) {
            if (frame - it->second.lastUsed > kEvictAfterFrames) {
                glDeleteTextures(1, &it->second.id);
                it = cache->erase(it);
            } else {
                ++it;
            }
        }
    }
}

void Renderer::Impl::DrawBatches(std::vector<DrawItem>& items, bool sorted) {
    if (items.empty())
        return;
    if (!sorted)
        std::stable_sort(items.begin(), items.end(),
                         [](const DrawItem& a, const DrawItem& b) { return a.key < b.key; });
    std::vector<InstanceData> instances;
    std::size_t start = 0;
    while (start < items.size()) {
        std::size_t end = start + 1;
        while (end < items.size() && items[end].key == items[start].key)
            ++end;
        instances.clear();
        for (std::size_t i = start; i < end; ++i)
            instances.push_back(items[i].instance);
        GpuMesh& gpu = Upload(*items[start].mesh);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, Texture(items[start].texture));
        lit.Set("uUnlit", items[start].key.unlit ? 1 : 0);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(InstanceData)),
                     instances.data(), GL_STREAM_DRAW);
        glBindVertexArray(gpu.vao);
        glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(instances.size()));
        Count(gpu.indexCount, static_cast<GLsizei>(instances.size()));
        ++stats.batches;
        stats.instances += static_cast<int>(instances.size());
        start = end;
    }
    glBindVertexArray(0);
}

void Renderer::Impl::DrawShadows(World& world, const std::vector<DrawItem>& casters,
                                 const std::vector<const MeshRenderer*>& owners,
                                 const glm::vec3& lightDirection) {
    const RenderSettings& settings = RenderSettings::Of(world);
    const float plane = settings.shadowPlaneHeight;
    std::vector<ShadowInstance> blobs;
    for (std::size_t i = 0; i < casters.size(); ++i) {
        const MeshRenderer* owner = owners[i];
        if (!owner->CastShadows())
            continue;
        const Bounds bounds = TransformBounds(casters[i].mesh->GetBounds(), casters[i].instance.model);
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
        blobs.push_back({glm::vec4(center, radius),
                         glm::vec4(settings.shadowStrength * fade, size.x >= size.z ? 1.0f : size.x / size.z,
                                   size.z >= size.x ? 1.0f : size.z / size.x, 0)});
    }
    if (blobs.empty())
        return;
    shadow.Use();
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -1.0f);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(shadowVao);
    glBindBuffer(GL_ARRAY_BUFFER, shadowInstances);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(blobs.size() * sizeof(ShadowInstance)),
                 blobs.data(), GL_STREAM_DRAW);
    glDrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(blobs.size()));
    Count(6, static_cast<GLsizei>(blobs.size()));
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
}

void Renderer::Impl::DrawParticles(World& world, Camera& camera) {
    std::map<const Texture2D*, std::vector<ParticleInstance>> groups;
    for (ParticleSystem* system : RenderScene::Of(world).ParticleSystems()) {
        if (!system->IsActiveAndEnabled() || system->Particles().empty())
            continue;
        auto& group = groups[system->texture ? system->texture.get() : softCircle.get()];
        for (const Particle& p : system->Particles()) {
            const Color c = p.CurrentColor(system->OverLifetime()) * system->tint;
            group.push_back(
                {glm::vec4(system->WorldPosition(p), p.CurrentSize(system->OverLifetime())), Rgba(c)});
        }
    }
    if (groups.empty())
        return;
    const Transform* t = camera.GetTransform();
    particle.Use();
    particle.Set("uCameraRight", t->Right());
    particle.Set("uCameraUp", t->Up());
    particle.Set("uMainTex", 0);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(particleVao);
    for (auto& [texture, instances] : groups) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, Texture(texture));
        glBindBuffer(GL_ARRAY_BUFFER, particleInstances);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(ParticleInstance)),
                     instances.data(), GL_STREAM_DRAW);
        glDrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr,
                                static_cast<GLsizei>(instances.size()));
        Count(6, static_cast<GLsizei>(instances.size()));
        stats.particles += static_cast<int>(instances.size());
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

void Renderer::Impl::DrawTrails(World& world, Camera& camera) {
    std::map<const Texture2D*, std::pair<std::vector<ColoredVertex>, std::vector<std::uint32_t>>> groups;
    const glm::vec3 eye = camera.GetTransform()->Position();
    for (TrailRenderer* trail : RenderScene::Of(world).Trails()) {
        if (!trail->IsActiveAndEnabled() || trail->Points().size() < 2)
            continue;
        auto& [vertices, indices] = groups[trail->texture ? trail->texture.get() : white.get()];
        const auto& points = trail->Points();
        const auto base = static_cast<std::uint32_t>(vertices.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            const glm::vec3 p = points[i].position;
            const glm::vec3 next = points[std::min(i + 1, points.size() - 1)].position;
            const glm::vec3 prev = points[i > 0 ? i - 1 : 0].position;
            glm::vec3 tangent = next - prev;
            if (glm::length(tangent) < 1e-6f)
                tangent = glm::vec3(0, 0, 1);
            glm::vec3 side = glm::cross(glm::normalize(tangent), eye - p);
            side = glm::length(side) > 1e-6f ? glm::normalize(side) : glm::vec3(1, 0, 0);
            const float age =
                trail->time > 0 ? std::clamp(trail->Age(points[i]) / trail->time, 0.0f, 1.0f) : 0.0f;
            const float width = trail->startWidth + (trail->endWidth - trail->startWidth) * age;
            const glm::vec4 color = Rgba(Color::Lerp(trail->startColor, trail->endColor, age));
            const float u = static_cast<float>(i) / static_cast<float>(points.size() - 1);
            vertices.push_back({p + side * width * 0.5f, color, {u, 0}});
            vertices.push_back({p - side * width * 0.5f, color, {u, 1}});
            if (i + 1 < points.size()) {
                const auto a = base + static_cast<std::uint32_t>(i * 2);
                indices.insert(indices.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
            }
        }
    }
    if (groups.empty())
        return;
    colored.Use();
    colored.Set("uMainTex", 0);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(coloredVao);
    for (auto& [texture, geometry] : groups) {
        auto& [vertices, indices] = geometry;
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, Texture(texture));
        glBindBuffer(GL_ARRAY_BUFFER, coloredVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(ColoredVertex)),
                     vertices.data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
        Count(static_cast<GLsizei>(indices.size()), 1);
    }
    glEnable(GL_DEPTH_TEST);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

void Renderer::Impl::DrawLabels(World& world, Camera& camera) {
    constexpr int kPixelSize = 48;  // glyphs are rasterised at this size and scaled into the world
    // Grouped by atlas and by whether the group is drawn over the scene (on-top labels go last).
    std::map<std::pair<bool, const ui::UiBitmap*>,
             std::pair<std::vector<ColoredVertex>, std::vector<std::uint32_t>>>
        groups;
    std::vector<std::shared_ptr<const ui::UiBitmap>> atlases;
    const Transform* cameraTransform = camera.GetTransform();
    for (TextLabel* label : RenderScene::Of(world).Labels()) {
        if (!label->IsActiveAndEnabled() || label->text.empty() || label->size <= 0)
            continue;
        std::shared_ptr<ui::Font> font;
        try {
            font = ui::Font::Default(label->bold);
        } catch (const std::exception& error) {
            if (!reportedFontError)
                Log::Errorf("3D text labels cannot be drawn: {}", error.what());
            reportedFontError = true;
            return;
        }
        const Transform* t = label->GetTransform();
        const glm::vec3 right = label->billboard ? cameraTransform->Right() : t->Right();
        const glm::vec3 up = label->billboard ? cameraTransform->Up() : t->Up();
        const float scale = label->size / font->LineHeight(static_cast<float>(kPixelSize));
        const std::u32string text = DecodeUtf8(label->text);
        // Lay out the lines in glyph pixels, then place them around the object's position.
        struct Quad {
            glm::vec2 min, max, uvMin, uvMax;
            int line;
        };
        std::vector<Quad> quads;
        std::vector<float> lineWidths(1, 0.0f);
        float penX = 0;
        char32_t previous = 0;
        for (char32_t cp : text) {
            if (cp == U'\n') {
                lineWidths.push_back(0.0f);
                penX = 0;
                previous = 0;
                continue;
            }
            if (previous)
                penX += font->Kerning(previous, cp, kPixelSize);
            const ui::Font::Glyph& glyph = font->GetGlyph(cp, kPixelSize);
            if (glyph.visible)
                quads.push_back({glm::vec2(penX, 0) + glyph.boxMin, glm::vec2(penX, 0) + glyph.boxMax,
                                 glyph.uvTopLeft, glyph.uvBottomRight,
                                 static_cast<int>(lineWidths.size()) - 1});
            penX += glyph.advance;
            lineWidths.back() = penX;
            previous = cp;
        }
        const std::shared_ptr<const ui::UiBitmap> atlas = font->Atlas();
        atlases.push_back(atlas);
        auto& [vertices, indices] = groups[{label->onTop, atlas.get()}];
        const float lineHeight = font->LineHeight(static_cast<float>(kPixelSize));
        const float ascent = font->Ascent(static_cast<float>(kPixelSize));
        const float blockHeight = lineHeight * static_cast<float>(lineWidths.size());
        const glm::vec3 origin = t->Position();
        // The outline is the text drawn in the rim colour at eight offsets around each glyph,
        // before the text itself so the fill lies over it.
        struct Pass {
            glm::vec2 offset;
            glm::vec4 color;
        };
        std::vector<Pass> passes;
        if (label->outlineWidth > 0) {
            const float rim = label->outlineWidth / scale;
            const glm::vec4 rimColor = Rgba(label->outlineColor);
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if (dx != 0 || dy != 0)
                        passes.push_back({glm::normalize(glm::vec2(dx, dy)) * rim, rimColor});
        }
        passes.push_back({glm::vec2(0.0f), Rgba(label->color)});
        for (const Pass& pass : passes)
            for (const Quad& q : quads) {
                const glm::vec4 color = pass.color;
                const float width = lineWidths[static_cast<std::size_t>(q.line)];
                const float shiftX = label->alignment == TextLabelAlignment::Left    ? 0.0f
                                     : label->alignment == TextLabelAlignment::Right ? -width
                                                                                     : -width * 0.5f;
                // Baseline of the line, with the whole block centred vertically on the object.
                const float baseline = blockHeight * 0.5f - ascent - lineHeight * static_cast<float>(q.line);
                auto corner = [&](float x, float y) {
                    return origin +
                           (right * (x + shiftX + pass.offset.x) + up * (y + baseline + pass.offset.y)) *
                               scale;
                };
                const auto base = static_cast<std::uint32_t>(vertices.size());
                vertices.push_back({corner(q.min.x, q.max.y), color, {q.uvMin.x, q.uvMin.y}});
                vertices.push_back({corner(q.max.x, q.max.y), color, {q.uvMax.x, q.uvMin.y}});
                vertices.push_back({corner(q.max.x, q.min.y), color, {q.uvMax.x, q.uvMax.y}});
                vertices.push_back({corner(q.min.x, q.min.y), color, {q.uvMin.x, q.uvMax.y}});
                indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
            }
    }
    if (groups.empty())
        return;
    colored.Set("uMainTex", 0);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(coloredVao);
    for (auto& [key, geometry] : groups) {
        const auto& [onTop, atlas] = key;
        auto& [vertices, indices] = geometry;
        if (indices.empty())
            continue;
        if (onTop)
            glDisable(GL_DEPTH_TEST);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, UiTexture(*atlas));
        glBindBuffer(GL_ARRAY_BUFFER, coloredVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(ColoredVertex)),
                     vertices.data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
        Count(static_cast<GLsizei>(indices.size()), 1);
    }
    glEnable(GL_DEPTH_TEST);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

void Renderer::Impl::DrawCamera(World& world, Camera& camera) {
    const glm::mat4 viewProjection = camera.ViewProjectionMatrix();
    const glm::vec3 eye = camera.GetTransform()->Position();
    const glm::vec3 forward = camera.GetTransform()->Forward();
    RenderScene& scene = RenderScene::Of(world);
    RenderSettings& settings = RenderSettings::Of(world);

    glViewport(0, 0, targetSize.x, targetSize.y);
    glDepthMask(GL_TRUE);
    const Material* skybox = settings.Skybox().get();
    switch (camera.ClearFlags()) {
        case CameraClearFlags::Skybox:
            if (skybox && skybox->Kind() == ShaderKind::Sky) {
                glClear(GL_DEPTH_BUFFER_BIT);
                glDisable(GL_DEPTH_TEST);
                glDisable(GL_BLEND);
                sky.Use();
                sky.Set("uInverseViewProjection", glm::inverse(viewProjection));
                sky.Set("uCameraPosition", eye);
                sky.Set("uTop", Rgb(skybox->GetColor("_TopColor")));
                sky.Set("uHorizon", Rgb(skybox->GetColor("_HorizonColor")));
                sky.Set("uBottom", Rgb(skybox->GetColor("_BottomColor")));
                sky.Set("uExponent", skybox->GetFloat("_Exponent", 1.0f));
                glBindVertexArray(skyVao);
                glDrawArrays(GL_TRIANGLES, 0, 3);
                Count(3, 1);
                glBindVertexArray(0);
                break;
            }
            [[fallthrough]];
        case CameraClearFlags::SolidColor: {
            const Color bg = camera.BackgroundColor();
            glClearColor(bg.r, bg.g, bg.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case CameraClearFlags::DepthOnly:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
    }

    // Gather what is visible.
    const Frustum frustum(viewProjection);
    std::vector<DrawItem> opaque, transparent;
    std::vector<const MeshRenderer*> opaqueOwners;
    const std::vector<MeshRenderer*> renderers = scene.Renderers();
    for (MeshRenderer* renderer : renderers) {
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
                      {model, Rgba(material->GetColor()), Rgba(material->GetColor("_EmissionColor")),
                       glm::vec4(material->MainTextureScale(), material->MainTextureOffset())},
                      glm::dot(center - eye, forward)};
        if (material->IsTransparent()) {
            transparent.push_back(item);
        } else {
            opaque.push_back(item);
            opaqueOwners.push_back(renderer);
        }
    }

    const Light* light = scene.MainLight();
    const glm::vec3 lightDirection =
        light ? light->Direction() : glm::normalize(settings.defaultLightDirection);
    const Color lightColor = light ? light->GetColor() * light->Intensity() : settings.defaultLightColor;

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_BLEND);
    lit.Use();
    lit.Set("uViewProjection", viewProjection);
    lit.Set("uLightDirection", lightDirection);
    lit.Set("uLightColor", Rgb(lightColor));
    lit.Set("uAmbientSky", Rgb(settings.ambientSkyColor));
    lit.Set("uAmbientGround", Rgb(settings.ambientGroundColor));
    lit.Set("uCameraPosition", eye);
    lit.Set("uMainTex", 0);
    DrawBatches(opaque, false);

    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const bool shadows = (!light || light->Shadows()) && world.Service<Screen>().QualityLevel() > 0;
    if (shadows) {
        shadow.Use();
        shadow.Set("uViewProjection", viewProjection);
        DrawShadows(world, opaque, opaqueOwners, lightDirection);
    }

    if (!transparent.empty()) {
        // Far to near; neighbours that share a batch key still go together.
        std::stable_sort(transparent.begin(), transparent.end(),
                         [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
        glEnable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        lit.Use();
        DrawBatches(transparent, true);
        glDepthMask(GL_TRUE);
    }

    colored.Use();
    colored.Set("uViewProjection", viewProjection);
    DrawLabels(world, camera);
    particle.Use();
    particle.Set("uViewProjection", viewProjection);
    DrawParticles(world, camera);
    colored.Use();
    colored.Set("uViewProjection", viewProjection);
    DrawTrails(world, camera);
    glDisable(GL_BLEND);
}

void Renderer::Impl::DrawUi(World& world) {
    const auto& lists = RenderScene::Of(world).UiLists();
    if (lists.empty())
        return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    ui.Use();
    ui.Set("uMainTex", 0);
    glBindVertexArray(uiVao);
    for (const ui::UiDrawList* list : lists) {
        if (list->Empty() || list->vertices.empty())
            continue;
        const float w = static_cast<float>(list->screenWidth > 0 ? list->screenWidth : targetSize.x);
        const float h = static_cast<float>(list->screenHeight > 0 ? list->screenHeight : targetSize.y);
        const float sx = static_cast<float>(targetSize.x) / w, sy = static_cast<float>(targetSize.y) / h;
        ui.Set("uScreen", glm::vec2(w, h));
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->vertices.size() * sizeof(ui::UiVertex)),
                     list->vertices.data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(list->indices.size() * sizeof(std::uint32_t)),
                     list->indices.data(), GL_STREAM_DRAW);
        for (const ui::UiDrawCommand& command : list->commands) {
            if (command.indexCount == 0 || command.firstIndex + command.indexCount > list->indices.size())
                continue;
            const ui::UiBitmap& bitmap = command.texture ? *command.texture : *ui::UiBitmap::White();
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, UiTexture(bitmap));
            const int x0 = static_cast<int>(std::floor(command.clip.x * sx));
            const int y1 = static_cast<int>(std::ceil((command.clip.y + command.clip.height) * sy));
            const int x1 = static_cast<int>(std::ceil((command.clip.x + command.clip.width) * sx));
            const int y0 = static_cast<int>(std::floor(command.clip.y * sy));
            if (x1 <= x0 || y1 <= y0)
                continue;
            glScissor(x0, targetSize.y - y1, x1 - x0, y1 - y0);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(command.indexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<std::uintptr_t>(command.firstIndex) *
                                                   sizeof(std::uint32_t)));
            Count(static_cast<GLsizei>(command.indexCount), 1);
            ++stats.uiCommands;
        }
    }
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
}

Renderer::Renderer(World& world, Window& window)
    : _world(world), _window(window), _impl(std::make_unique<Impl>()) {
    _window.MakeCurrent();
    _impl->Init();
    _world.AddSystem(this);
}

Renderer::~Renderer() {
    _world.RemoveSystem(this);
    _window.MakeCurrent();
    _impl->Release();
}

void Renderer::OnRender(World&) {
    RenderFrame();
}

void Renderer::RenderFrame() {
    const auto started = std::chrono::steady_clock::now();
    Impl& impl = *_impl;
    ++impl.frame;
    impl.stats = {};
    const Screen& screen = _world.Service<Screen>();
    impl.EnsureTarget({screen.Width(), screen.Height()});
    glBindFramebuffer(GL_FRAMEBUFFER, impl.framebuffer);
    glViewport(0, 0, impl.targetSize.x, impl.targetSize.y);

    RenderScene& scene = RenderScene::Of(_world);
    std::vector<Camera*> cameras;
    for (Camera* camera : scene.Cameras())
        if (camera->IsActiveAndEnabled())
            cameras.push_back(camera);
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->Depth() < b->Depth(); });
    if (cameras.empty()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (Camera* camera : cameras)
        impl.DrawCamera(_world, *camera);
    impl.DrawUi(_world);

    if (!_pendingScreenshot.empty()) {
        const std::string path = std::move(_pendingScreenshot);
        _pendingScreenshot.clear();
        if (SaveScreenshot(path))
            Log::Infof("Screenshot written to {}", path);
    }
    if (_present) {
        const glm::ivec2 drawable = _window.DrawableSize();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, impl.framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glViewport(0, 0, drawable.x, drawable.y);
        glBlitFramebuffer(0, 0, impl.targetSize.x, impl.targetSize.y, 0, 0, drawable.x, drawable.y,
                          GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        _window.SwapBuffers();
    }
    if (const GLenum error = glGetError(); error != GL_NO_ERROR && !impl.reportedGlError) {
        impl.reportedGlError = true;
        Log::Errorf("OpenGL reported error 0x{:x} while drawing a frame", error);
    }
    impl.Evict();
    impl.stats.cpuMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    scene.SetLastFrameStats(impl.stats);
    scene.CountRenderedFrame();
}

void Renderer::RequestScreenshot(std::string path) {
    _pendingScreenshot = std::move(path);
}

Image Renderer::CaptureFrame() const {
    Image image;
    if (!_impl->framebuffer)
        return image;
    image.width = _impl->targetSize.x;
    image.height = _impl->targetSize.y;
    image.rgba.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _impl->framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows start at the bottom.
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    for (int y = 0; y < image.height / 2; ++y)
        std::swap_ranges(image.rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
                         image.rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         image.rgba.begin() + static_cast<std::ptrdiff_t>((image.height - 1 - y) * row));
    for (std::size_t i = 3; i < image.rgba.size(); i += 4)
        image.rgba[i] = 255;  // the frame is opaque
    return image;
}

const RenderStats& Renderer::LastFrameStats() const {
    return _impl->stats;
}

glm::ivec2 Renderer::TargetSize() const {
    return _impl->targetSize;
}

}  // namespace engine
