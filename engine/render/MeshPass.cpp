// Lit and unlit meshes: the visible renderers of the scene, culled against the camera's frustum,
// drawn in instanced batches of one mesh and texture (opaque ones grouped, transparent ones far to
// near), with neighbouring meshes drawn once merged into one draw per texture.

#include <algorithm>
#include <cstddef>

#include "engine/core/GameObject.h"
#include "engine/render/GlShaders.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderPasses.h"
#include "engine/render/RenderSettings.h"

namespace engine {

// Takes the six clip planes out of the view-projection matrix. glm stores columns first, so r0 to
// r3 gather the rows. A point is inside the left edge when -w <= x in clip space, which is (r3 +
// r0) dot p >= 0; the other five follow the same pattern. The planes are not normalized, and
// SphereVisible allows for that.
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

// The plane value is the signed distance multiplied by the normal's length, so the radius is
// multiplied by it too. With a normal of length 2, a value of -3 and a radius of 2, -3 is not
// below -4 and the sphere is kept. The test errs towards drawing: a sphere near a corner of the
// frustum can pass while lying outside.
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
    // Opaque and transparent items have separate buffers, so filling one for its draws leaves the
    // other's data alone.
    for (Stream* stream : {&_opaqueStream, &_transparentStream}) {
        stream->instances.Create(GL_ARRAY_BUFFER);
        // The merged vertices carry what the instances would; the model matrix and the texture
        // transform (locations 3 to 6 and 9) stay off and read as constants set before drawing.
        stream->merged.Create(sizeof(MergedVertex), {{0, 3, offsetof(MergedVertex, position)},
                                                     {1, 3, offsetof(MergedVertex, normal)},
                                                     {2, 2, offsetof(MergedVertex, uv)},
                                                     {7, 4, offsetof(MergedVertex, color)},
                                                     {8, 4, offsetof(MergedVertex, emission)}});
    }
}

void MeshPass::Release() {
    for (Stream* stream : {&_opaqueStream, &_transparentStream}) {
        stream->instances.Release();
        stream->merged.Release();
    }
    _program.Release();
}

// Rebuilds both lists for one view and has to run before the draw methods. The items hold plain
// pointers to meshes, textures and renderers, so these must stay alive until drawing is done.
void MeshPass::Gather(World& world, const CameraView& view) {
    _opaque.clear();
    _transparent.clear();
    const Frustum frustum(view.viewProjection);
    std::uint32_t order = 0;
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
        // The length of the extents is the radius of a sphere that encloses the whole world-space
        // box.
        if (!frustum.SphereVisible(center, glm::length(bounds.extents)))
            continue;
        const Texture2D* texture = material->MainTexture().get();
        // The key holds mesh, texture (0 for none) and the unlit flag. Colours and the texture
        // transform are left out of it and travel as instance data, so objects that differ only in
        // those still share a batch. The distance is measured along the view direction, not
        // straight from the eye.
        DrawItem item{{mesh->Id(), texture ? texture->Id() : 0, material->Kind() == ShaderKind::Unlit},
                      mesh,
                      texture,
                      renderer,
                      {model, Rgba(material->GetColor()), Rgba(material->GetColor("_EmissionColor")),
                       glm::vec4(material->MainTextureScale(), material->MainTextureOffset())},
                      glm::dot(center - view.eye, view.forward),
                      order++};
        (material->IsTransparent() ? _transparent : _opaque).push_back(item);
    }
}

// Sets the uniforms shared by the whole frame, even when there is nothing opaque to draw.
// DrawTransparent uses the same program without setting them again, so this has to run first.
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
    // Grouped by batch key; equal keys keep their gathering order. An in-place sort: nothing is
    // allocated per frame.
    std::sort(_opaque.begin(), _opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        // std::sort is not stable; comparing the gathering order makes the result the same from
        // frame to frame for equal keys.
        return a.key != b.key ? a.key < b.key : a.order < b.order;
    });
    DrawBatches(context, _opaque, _opaqueStream);
}

void MeshPass::DrawTransparent(PassContext& context) {
    if (_transparent.empty())
        return;
    // Far to near; neighbours that share a batch key still go together.
    std::sort(_transparent.begin(), _transparent.end(), [](const DrawItem& a, const DrawItem& b) {
        return a.distance != b.distance ? a.distance > b.distance : a.order < b.order;
    });
    glEnable(GL_CULL_FACE);
    // Transparent surfaces are still tested against the opaque depth but write none, so one does
    // not hide another drawn later. Writing is turned back on afterwards because the mask is
    // global state that also affects depth clears.
    glDepthMask(GL_FALSE);
    _program.Use();
    DrawBatches(context, _transparent, _transparentStream);
    glDepthMask(GL_TRUE);
}

// Moves one small mesh into world space on the CPU and adds it to the stream's shared vertex and
// index lists, with its colours copied into every vertex.
void MeshPass::AppendMerged(const DrawItem& item, Stream& stream) {
    const Mesh& mesh = *item.mesh;
    const glm::mat4& model = item.instance.model;
    const glm::mat3 linear(model);
    // As the lit shader does: the inverse-transpose of a rotation and scale, by dividing by the
    // squared scale.
    const glm::vec3 scale2 =
        glm::max(glm::vec3(glm::dot(linear[0], linear[0]), glm::dot(linear[1], linear[1]),
                           glm::dot(linear[2], linear[2])),
                 glm::vec3(1e-12f));
    const glm::vec4 uvTransform = item.instance.uvTransform;
    const auto base = static_cast<std::uint32_t>(stream.vertices.size());
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        const glm::vec3 n = i < mesh.normals.size() ? mesh.normals[i] : glm::vec3(0, 1, 0);
        const glm::vec2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : glm::vec2(0);
        // Dividing the normal by the squared scale and then applying the scaled matrix leaves one
        // division by the scale: at scale 2 on x, n.x / 4 * 2 is n.x / 2. The floor of 1e-12
        // prevents a division by zero on a flattened axis. For texture coordinates, xy of the
        // transform is the scale and zw the offset: 0.5 with scale 2 and offset 0.1 gives 1.1.
        stream.vertices.push_back({glm::vec3(model * glm::vec4(mesh.positions[i], 1.0f)),
                                   linear * (n / scale2),
                                   uv * glm::vec2(uvTransform) + glm::vec2(uvTransform.z, uvTransform.w),
                                   item.instance.color, item.instance.emission});
    }
    for (std::uint32_t index : mesh.indices)
        stream.indices.push_back(base + index);
}

// Works in two stages: it plans all batches while filling the CPU arrays, then uploads once and
// draws. Only neighbouring items are joined, so the list must already be sorted, and its order is
// kept in the draws.
void MeshPass::DrawBatches(PassContext& context, std::vector<DrawItem>& items, Stream& stream) {
    if (items.empty())
        return;
    // Plan the batches and fill the frame's instance data and merged vertices.
    stream.batches.clear();
    stream.instanceData.clear();
    stream.vertices.clear();
    stream.indices.clear();
    std::size_t start = 0;
    while (start < items.size()) {
        std::size_t end = start + 1;
        while (end < items.size() && items[end].key == items[start].key)
            ++end;
        const DrawItem& first = items[start];
        // Only an item that is alone with its key and small enough is merged; a run of equal keys
        // is instanced, and so is a lone large mesh.
        const bool merge = end - start == 1 && first.mesh->VertexCount() <= kMergeVertexLimit;
        if (merge) {
            Batch* last = stream.batches.empty() ? nullptr : &stream.batches.back();
            const DrawItem* previous = last ? &items[last->first] : nullptr;
            // A merged batch grows only while it is the latest one and texture and unlit flag
            // match. Three lone small meshes with one texture become one draw with count 3, but an
            // instanced batch between them splits it, which keeps far-to-near order intact.
            // Checking the batch's first item is enough, as the others matched it.
            if (!last || !last->merged || previous->key.texture != first.key.texture ||
                previous->key.unlit != first.key.unlit) {
                stream.batches.push_back({start, 0, true, stream.indices.size(), 0, 0});
                // Fetched again because push_back may have moved the batches.
                last = &stream.batches.back();
            }
            AppendMerged(first, stream);
            last->count += 1;
            last->indexCount = stream.indices.size() - last->firstIndex;
        } else {
            // The offset is the number of instances stored so far: after a first batch of 3, the
            // next starts at 3.
            stream.batches.push_back({start, end - start, false, 0, 0, stream.instanceData.size()});
            for (std::size_t i = start; i < end; ++i)
                stream.instanceData.push_back(items[i].instance);
        }
        start = end;
    }
    if (!stream.instanceData.empty())
        stream.instances.Upload(stream.instanceData.data(),
                                stream.instanceData.size() * sizeof(MeshInstance));
    if (!stream.vertices.empty())
        stream.merged.Upload(stream.vertices.data(), stream.vertices.size() * sizeof(MergedVertex),
                             stream.indices.data(), stream.indices.size() * sizeof(std::uint32_t));

    for (const Batch& batch : stream.batches) {
        const DrawItem& first = items[batch.first];
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, context.cache.Texture(first.texture));
        _program.Set("uUnlit", first.key.unlit ? 1 : 0);
        if (batch.merged) {
            // Constant attribute values belong to the GL context and not to the vertex array, so
            // binding the merged array does not bring them along.
            stream.merged.Bind();
            // An identity model and texture transform: the vertices are final.
            glVertexAttrib4f(3, 1, 0, 0, 0);
            glVertexAttrib4f(4, 0, 1, 0, 0);
            glVertexAttrib4f(5, 0, 0, 1, 0);
            glVertexAttrib4f(6, 0, 0, 0, 1);
            glVertexAttrib4f(9, 1, 1, 0, 0);
            // The last argument is a byte offset into the index buffer: a first index of 36
            // becomes 144. The indices already include each mesh's base vertex.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(batch.firstIndex * sizeof(std::uint32_t)));
            context.Count(static_cast<GLsizei>(batch.indexCount), 1);
            ++context.stats.mergedDraws;
            context.stats.instances += static_cast<int>(batch.count);
            continue;
        }
        GpuMesh& gpu = context.cache.Mesh(*first.mesh);
        // The instance attributes are set on this mesh's own vertex array, so they must be pointed
        // at the right stretch again for each batch.
        glBindVertexArray(gpu.vao);
        // This batch's instances start partway into the frame's one upload.
        gl::Vec4Layout(stream.instances.Id(), sizeof(MeshInstance), 3,
                       sizeof(MeshInstance) / sizeof(glm::vec4), true,
                       batch.instanceOffset * sizeof(MeshInstance));
        glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(batch.count));
        context.Count(gpu.indexCount, static_cast<GLsizei>(batch.count));
        ++context.stats.batches;
        context.stats.instances += static_cast<int>(batch.count);
    }
    glBindVertexArray(0);
}

}  // namespace engine
