/*
 * Builds and edits triangle geometry on the CPU and keeps the bounds, id and version that go with
 * it. The vertex arrays are public and nothing watches them, so code that edits them directly has
 * to end with Finish or MarkChanged for the change to be noticed. Finish works in a fixed order:
 * normals come first because the winding step reads them, then bounds, then the version. Append
 * updates bounds and version itself, so compound shapes can grow piece by piece.
 */
#include "engine/render/Mesh.h"

#include <atomic>
#include <limits>
#include <utility>

#include <glm/geometric.hpp>

namespace engine {
namespace {

// The atomic counter gives distinct ids even to meshes made on different threads.
std::uint64_t NextMeshId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

}  // namespace

Bounds TransformBounds(const Bounds& bounds, const glm::mat4& matrix) {
    glm::vec3 lo(std::numeric_limits<float>::max());
    glm::vec3 hi(std::numeric_limits<float>::lowest());
    const glm::vec3 min = bounds.Min(), max = bounds.Max();
    // Bits 0, 1 and 2 of i choose max or min on x, y and z, so i = 5 is (max.x, min.y, max.z). All
    // eight corners are needed because a rotation can turn any of them into an extreme.
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner{(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z};
        const glm::vec3 p(matrix * glm::vec4(corner, 1.0f));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return Bounds::FromMinMax(lo, hi);
}

Mesh::Mesh() : _id(NextMeshId()) {}

// A copy is a different mesh to the GPU caches.
Mesh::Mesh(const Mesh& other)
    : name(other.name),
      positions(other.positions),
      normals(other.normals),
      uvs(other.uvs),
      indices(other.indices),
      boneWeights(other.boneWeights),
      bindPoses(other.bindPoses),
      blendShapes(other.blendShapes),
      _id(NextMeshId()),
      _bounds(other._bounds) {}

Mesh& Mesh::operator=(const Mesh& other) {
    if (this == &other)
        return *this;
    name = other.name;
    positions = other.positions;
    normals = other.normals;
    uvs = other.uvs;
    indices = other.indices;
    boneWeights = other.boneWeights;
    bindPoses = other.bindPoses;
    blendShapes = other.blendShapes;
    _bounds = other._bounds;
    // The id stays and only the version rises: this is still the same mesh object, with new
    // contents.
    MarkChanged();
    return *this;
}

int Mesh::GetBlendShapeIndex(const std::string& shapeName) const {
    for (std::size_t i = 0; i < blendShapes.size(); ++i)
        if (blendShapes[i].name == shapeName)
            return static_cast<int>(i);
    return -1;
}

void Mesh::RecalculateBounds() {
    if (positions.empty()) {
        _bounds = {};
        return;
    }
    glm::vec3 lo = positions.front(), hi = positions.front();
    for (const glm::vec3& p : positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    _bounds = Bounds::FromMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    normals.assign(positions.size(), glm::vec3(0));
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const auto a = indices[t], b = indices[t + 1], c = indices[t + 2];
        // Counter-clockwise seen from the front in a left-handed world: the front is -cross.
        const glm::vec3 n = -glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        // n is not normalized here. Its length is twice the triangle's area, which is what gives
        // larger triangles more weight in the sum.
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (glm::vec3& n : normals) {
        const float length = glm::length(n);
        // A vertex that no triangle uses, or whose face normals cancel out, has a sum near zero;
        // it gets straight up instead of a division by zero.
        n = length > 1e-12f ? n / length : glm::vec3(0, 1, 0);
    }
}

void Mesh::OrientTrianglesToNormals() {
    // The loop looks normals up by vertex index, so it needs one for each position.
    if (normals.size() != positions.size())
        return;
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const auto a = indices[t], b = indices[t + 1], c = indices[t + 2];
        const glm::vec3 face = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        const glm::vec3 facing = normals[a] + normals[b] + normals[c];
        // In a left-handed world a counter-clockwise front face has its cross product pointing away
        // from the viewer, i.e. against the outward normal.
        if (glm::dot(face, facing) > 0)
            std::swap(indices[t + 1], indices[t + 2]);
    }
}

void Mesh::Finish() {
    if (normals.size() != positions.size())
        RecalculateNormals();
    if (uvs.size() != positions.size())
        uvs.resize(positions.size(), glm::vec2(0));
    OrientTrianglesToNormals();
    RecalculateBounds();
    MarkChanged();
}

void Mesh::Append(const Mesh& other, const glm::mat4& matrix) {
    // Taken before any vertex is added: with 24 vertices present, index 3 of the other mesh
    // becomes 27.
    const auto base = static_cast<std::uint32_t>(positions.size());
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(matrix)));
    for (std::size_t i = 0; i < other.positions.size(); ++i) {
        positions.push_back(glm::vec3(matrix * glm::vec4(other.positions[i], 1.0f)));
        normals.push_back(i < other.normals.size() ? glm::normalize(normalMatrix * other.normals[i])
                                                   : glm::vec3(0, 1, 0));
        uvs.push_back(i < other.uvs.size() ? other.uvs[i] : glm::vec2(0));
    }
    for (std::uint32_t index : other.indices)
        indices.push_back(base + index);
    RecalculateBounds();
    MarkChanged();
}

}  // namespace engine
