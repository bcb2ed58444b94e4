/*
 * Deforms a mesh on the CPU. BakeMesh copies the source mesh into a member, adds the weighted
 * blend shapes, then moves the vertices by their bones, so the shapes act in the unposed mesh. The
 * setters only store bones and weights; a change shows at the next bake.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include <algorithm>

#include <glm/geometric.hpp>

namespace engine {

// Null bones keep their slot, because the mesh's bone weights and bind poses refer to bones by
// position in this list.
void SkinnedMeshRenderer::SetBones(const std::vector<Transform*>& bones) {
    _bones.clear();
    for (Transform* bone : bones)
        _bones.emplace_back(bone);
}

std::vector<Transform*> SkinnedMeshRenderer::Bones() const {
    std::vector<Transform*> out;
    for (const auto& bone : _bones)
        out.push_back(bone.Get());
    return out;
}

int SkinnedMeshRenderer::BlendShapeCount() const {
    return GetMesh() ? GetMesh()->BlendShapeCount() : 0;
}

// Weights are percentages: 150 is stored as 100. Without a mesh the shape count is 0, so the call
// is ignored; set the mesh first.
void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    if (index < 0 || index >= BlendShapeCount())
        return;
    if (_weights.size() < static_cast<std::size_t>(BlendShapeCount()))
        _weights.resize(static_cast<std::size_t>(BlendShapeCount()), 0.0f);
    _weights[static_cast<std::size_t>(index)] = std::clamp(weight, 0.0f, 100.0f);
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= _weights.size())
        return 0.0f;
    return _weights[static_cast<std::size_t>(index)];
}

// Needs a mesh to be set. The result is a member that the next bake overwrites.
const Mesh& SkinnedMeshRenderer::BakeMesh() {
    const Mesh& source = *GetMesh();
    const std::size_t count = source.positions.size();
    _deformed.name = source.name;
    _deformed.positions = source.positions;
    _deformed.normals = source.normals;
    _deformed.uvs = source.uvs;
    if (_deformed.indices.size() != source.indices.size())
        _deformed.indices = source.indices;

    for (std::size_t s = 0; s < source.blendShapes.size() && s < _weights.size(); ++s) {
        const float w = _weights[s] / 100.0f;
        if (w == 0.0f)
            continue;
        const BlendShape& shape = source.blendShapes[s];
        for (std::size_t v = 0; v < count && v < shape.deltaPositions.size(); ++v)
            _deformed.positions[v] += shape.deltaPositions[v] * w;
        for (std::size_t v = 0; v < count && v < shape.deltaNormals.size(); ++v)
            _deformed.normals[v] += shape.deltaNormals[v] * w;
    }

    // Skinning needs one weight entry for each vertex; otherwise only the blend shapes apply.
    const bool skinned = !source.boneWeights.empty() && source.boneWeights.size() == count && !_bones.empty();
    if (skinned) {
        // Bone matrices brought into this renderer's space: local <- world <- bone <- bind pose.
        const glm::mat4 worldToLocal = GetTransform()->WorldToLocalMatrix();
        std::vector<glm::mat4> skin(_bones.size(), glm::mat4(1));
        for (std::size_t b = 0; b < _bones.size(); ++b) {
            Transform* bone = _bones[b].Get();
            const glm::mat4 bind = b < source.bindPoses.size() ? source.bindPoses[b] : glm::mat4(1);
            // A missing bone counts as identity, which holds its share of the vertex in place
            // instead of pulling it to the origin.
            skin[b] = bone ? worldToLocal * bone->LocalToWorldMatrix() * bind : glm::mat4(1);
        }
        for (std::size_t v = 0; v < count; ++v) {
            const BoneWeight& bw = source.boneWeights[v];
            glm::mat4 m(0);
            float total = 0;
            for (int i = 0; i < 4; ++i) {
                const int bone = bw.bones[static_cast<std::size_t>(i)];
                const float w = bw.weights[static_cast<std::size_t>(i)];
                if (w <= 0 || bone < 0 || static_cast<std::size_t>(bone) >= skin.size())
                    continue;
                m += skin[static_cast<std::size_t>(bone)] * w;
                total += w;
            }
            // No usable bone: the vertex stays where the blend shapes left it.
            if (total <= 0)
                continue;
            // Makes up for skipped or uneven weights: 0.5 and 0.25 add up to 0.75 and become
            // shares of 2/3 and 1/3.
            m /= total;
            _deformed.positions[v] = glm::vec3(m * glm::vec4(_deformed.positions[v], 1.0f));
            if (v < _deformed.normals.size()) {
                // The 3x3 part leaves out the translation, which must not affect a direction.
                const glm::vec3 n = glm::mat3(m) * _deformed.normals[v];
                const float length = glm::length(n);
                if (length > 1e-8f)
                    _deformed.normals[v] = n / length;
            }
        }
    } else {
        // Blend shape deltas change the length of normals, so they are rescaled here too;
        // near-zero ones are left alone to avoid dividing by zero.
        for (glm::vec3& n : _deformed.normals) {
            const float length = glm::length(n);
            if (length > 1e-8f)
                n /= length;
        }
    }
    // Follows the last vertex change, so that the bounds fit the deformed shape.
    _deformed.RecalculateBounds();
    _deformed.MarkChanged();
    return _deformed;
}

}  // namespace engine
