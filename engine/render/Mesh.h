#pragma once
// Triangle meshes made in code: positions, normals, texture coordinates and indices, with optional
// bone weights and bind poses (skinning) and blend shapes (per-vertex offsets mixed by weight).
// Front faces wind counter-clockwise as seen from outside in the left-handed world.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/physics/Bounds.h"

namespace engine {

// The box around `bounds` after `matrix` is applied.
Bounds TransformBounds(const Bounds& bounds, const glm::mat4& matrix);

// Up to four bones influence a vertex; weights sum to 1.
struct BoneWeight {
    std::array<int, 4> bones{0, 0, 0, 0};
    std::array<float, 4> weights{0, 0, 0, 0};
};

struct BlendShape {
    std::string name;
    std::vector<glm::vec3> deltaPositions;  // one per vertex
    std::vector<glm::vec3> deltaNormals;    // empty or one per vertex
};

class Mesh {
public:
    Mesh();
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);

    std::string name;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> indices;   // three per triangle
    std::vector<BoneWeight> boneWeights;  // empty or one per vertex
    std::vector<glm::mat4> bindPoses;     // per bone: mesh space -> bone space at rest
    std::vector<BlendShape> blendShapes;

    // Unique per mesh object for the life of the process (GPU caches key on it).
    std::uint64_t Id() const { return _id; }
    // Goes up on MarkChanged, so the renderer re-uploads.
    std::uint64_t Version() const { return _version; }
    void MarkChanged() { ++_version; }

    std::size_t VertexCount() const { return positions.size(); }
    std::size_t TriangleCount() const { return indices.size() / 3; }
    int BlendShapeCount() const { return static_cast<int>(blendShapes.size()); }
    int GetBlendShapeIndex(const std::string& shapeName) const;

    const Bounds& GetBounds() const { return _bounds; }
    void RecalculateBounds();
    // Smooth normals from the triangles (area weighted).
    void RecalculateNormals();
    // Makes every triangle wind counter-clockwise when seen from the side its vertex normals face.
    void OrientTrianglesToNormals();
    // Fills missing normals/uvs, orients, computes bounds; the last step of building a mesh.
    void Finish();

    // Adds another mesh's geometry moved by `matrix` (used to build compound shapes).
    void Append(const Mesh& other, const glm::mat4& matrix);

private:
    std::uint64_t _id;
    std::uint64_t _version = 1;
    Bounds _bounds;
};

}  // namespace engine
