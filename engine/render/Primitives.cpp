/*
 * Builds meshes on the CPU for the primitive kinds. Each builder appends positions, normals and
 * texture coordinates through Vertex, joins them into triangles with GridIndices or Cap, and calls
 * Finish() once the arrays are complete. Surfaces are laid out as grids of rows, so the order in
 * which a builder appends its vertices must match the row and column counts it passes to
 * GridIndices. Create maps a kind to its builder at default size, and Shared keeps one such mesh
 * per kind behind a mutex.
 */
#include "engine/render/Primitives.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

namespace engine {
namespace {

constexpr float kPi = glm::pi<float>();

// Quads between consecutive rows of a (rows x columns) vertex grid starting at `base`.
void GridIndices(Mesh& mesh, std::uint32_t base, int rows, int columns) {
    for (int r = 0; r + 1 < rows; ++r) {
        for (int c = 0; c + 1 < columns; ++c) {
            // Vertices are numbered row by row, so the neighbour in the next row is `columns`
            // further on. For a 2 x 2 grid at base 0, a, b, d, e are 0, 1, 2, 3 and the triangles
            // are 0 2 1 and 1 2 3.
            const std::uint32_t a = base + static_cast<std::uint32_t>(r * columns + c);
            const std::uint32_t b = a + 1;
            const std::uint32_t d = a + static_cast<std::uint32_t>(columns);
            const std::uint32_t e = d + 1;
            mesh.indices.insert(mesh.indices.end(), {a, d, b, b, d, e});
        }
    }
}

// The three arrays grow together so that one index addresses the same vertex in each. Pushing to
// only one of them would shift the later vertices.
void Vertex(Mesh& mesh, const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
    mesh.positions.push_back(p);
    mesh.normals.push_back(n);
    mesh.uvs.push_back(uv);
}

// A flat disc cap at height y facing `up` (+1) or down (-1).
void Cap(Mesh& mesh, float radius, float y, float facing, int segments) {
    // Taken before anything is appended, so a cap can follow other geometry in the same mesh. The
    // rim then starts at center + 1.
    const auto center = static_cast<std::uint32_t>(mesh.positions.size());
    const glm::vec3 n{0, facing, 0};
    Vertex(mesh, {0, y, 0}, n, {0.5f, 0.5f});
    // The rim holds segments + 1 points, the last at the same place as the first. The final
    // triangle below can therefore use center + 2 + s without wrapping round.
    for (int s = 0; s <= segments; ++s) {
        const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        Vertex(mesh, {radius * std::cos(a), y, radius * std::sin(a)}, n,
               {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (int s = 0; s < segments; ++s)
        mesh.indices.insert(mesh.indices.end(), {center, center + 1 + static_cast<std::uint32_t>(s),
                                                 center + 2 + static_cast<std::uint32_t>(s)});
}

// Rows of a sphere-like surface: each row is a ring at polar angle theta, moved up by `offset`.
void RingRows(Mesh& mesh, float radius, int segments, const std::vector<std::pair<float, float>>& rows,
              float totalHeight) {
    for (const auto& [theta, offset] : rows) {
        // The first point of a ring is repeated at its end because the two need different texture
        // coordinates, 0 and 1. Callers must therefore count segments + 1 columns.
        for (int s = 0; s <= segments; ++s) {
            const float phi = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const glm::vec3 n{std::sin(theta) * std::cos(phi), std::cos(theta),
                              std::sin(theta) * std::sin(phi)};
            // The normal is taken before the offset is added, so moving a ring up or down leaves
            // its shading unchanged.
            const glm::vec3 p = n * radius + glm::vec3(0, offset, 0);
            Vertex(mesh, p, n,
                   {static_cast<float>(s) / static_cast<float>(segments), 0.5f + p.y / totalHeight});
        }
    }
}

}  // namespace

std::shared_ptr<Mesh> Primitives::Sphere(float radius, int segments, int rings) {
    // Three segments are the fewest that enclose a volume, and two rings are the fewest that put a
    // row between the poles.
    segments = std::max(3, segments);
    rings = std::max(2, rings);
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Sphere";
    std::vector<std::pair<float, float>> rows;
    // Theta runs from 0 at the top pole to pi at the bottom. Each pole row is a full row of
    // coinciding points, so the grid stays regular at the cost of some zero-area triangles. The
    // defaults give 15 rows of 21 vertices, 315 in all.
    for (int r = 0; r <= rings; ++r)
        rows.push_back({kPi * static_cast<float>(r) / static_cast<float>(rings), 0.0f});
    RingRows(*mesh, radius, segments, rows, 2 * radius);
    GridIndices(*mesh, 0, rings + 1, segments + 1);
    mesh->Finish();
    return mesh;
}

std::shared_ptr<Mesh> Primitives::Capsule(float radius, float height, int segments, int rings) {
    segments = std::max(3, segments);
    rings = std::max(1, rings);
    // Distance from the middle to the centre of each half sphere: 2 * 0.5 - 0.5 = 0.5 by default.
    // A height below twice the radius gives 0, and the shape becomes a sphere.
    const float half = std::max(0.0f, height * 0.5f - radius);
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Capsule";
    std::vector<std::pair<float, float>> rows;
    for (int r = 0; r <= rings; ++r)
        rows.push_back({0.5f * kPi * static_cast<float>(r) / static_cast<float>(rings), half});
    // This half starts at the equator again, where the upper half ended. The two equator rows
    // differ only in offset, and the grid strip between them forms the straight wall.
    for (int r = 0; r <= rings; ++r)
        rows.push_back({0.5f * kPi + 0.5f * kPi * static_cast<float>(r) / static_cast<float>(rings), -half});
    RingRows(*mesh, radius, segments, rows, std::max(height, 2 * radius));
    GridIndices(*mesh, 0, static_cast<int>(rows.size()), segments + 1);
    mesh->Finish();
    return mesh;
}

std::shared_ptr<Mesh> Primitives::Box(const glm::vec3& size) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Box";
    const glm::vec3 h = size * 0.5f;
    // Each face gets four vertices of its own, 24 in all, because a corner needs a different
    // normal on each of the three faces that meet there.
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            glm::vec3 n(0);
            n[axis] = sign;
            // The other two axes in cyclic order, so axis 1 (y) gives u = 2 (z) and v = 0 (x).
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            const auto base = static_cast<std::uint32_t>(mesh->positions.size());
            for (int j = 0; j < 2; ++j) {
                for (int i = 0; i < 2; ++i) {
                    glm::vec3 p;
                    p[axis] = sign * h[axis];
                    p[u] = (i ? 1.0f : -1.0f) * h[u];
                    p[v] = (j ? 1.0f : -1.0f) * h[v];
                    Vertex(*mesh, p, n, {static_cast<float>(i), static_cast<float>(j)});
                }
            }
            GridIndices(*mesh, base, 2, 2);
        }
    }
    mesh->Finish();
    return mesh;
}

std::shared_ptr<Mesh> Primitives::Cylinder(float radius, float height, int segments) {
    segments = std::max(3, segments);
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Cylinder";
    const float h = height * 0.5f;
    for (float y : {h, -h}) {
        for (int s = 0; s <= segments; ++s) {
            const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const glm::vec3 n{std::cos(a), 0, std::sin(a)};
            Vertex(*mesh, {radius * n.x, y, radius * n.z}, n,
                   {static_cast<float>(s) / static_cast<float>(segments), y > 0 ? 1.0f : 0.0f});
        }
    }
    // The wall must be appended before the caps, since its grid is indexed from 0. The caps add
    // their own rim vertices because their normals point along y, not outwards.
    GridIndices(*mesh, 0, 2, segments + 1);
    Cap(*mesh, radius, h, 1, segments);
    Cap(*mesh, radius, -h, -1, segments);
    mesh->Finish();
    return mesh;
}

std::shared_ptr<Mesh> Primitives::Cone(float radius, float height, int segments) {
    segments = std::max(3, segments);
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Cone";
    // The upward part of the side normal for an outward part of 1. It makes the normal
    // perpendicular to the line from apex to rim: with radius 0.5 and height 1 the slope is 0.5.
    // The lower bound on height avoids a division by zero.
    const float slope = radius / std::max(height, 1e-6f);
    for (int row = 0; row < 2; ++row) {
        for (int s = 0; s <= segments; ++s) {
            const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const glm::vec3 n = glm::normalize(glm::vec3(std::cos(a), slope, std::sin(a)));
            // The apex is repeated for every segment so that each copy can keep the normal of its
            // own direction.
            const glm::vec3 p =
                row == 0 ? glm::vec3(0, height, 0) : glm::vec3(radius * std::cos(a), 0, radius * std::sin(a));
            Vertex(*mesh, p, n,
                   {static_cast<float>(s) / static_cast<float>(segments), row == 0 ? 1.0f : 0.0f});
        }
    }
    GridIndices(*mesh, 0, 2, segments + 1);
    Cap(*mesh, radius, 0, -1, segments);
    mesh->Finish();
    return mesh;
}

std::shared_ptr<Mesh> Primitives::Torus(float radius, float tube, int segments, int sides) {
    segments = std::max(3, segments);
    sides = std::max(3, sides);
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Torus";
    for (int s = 0; s <= segments; ++s) {
        const float u = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        const glm::vec3 ring{std::cos(u), 0, std::sin(u)};
        for (int t = 0; t <= sides; ++t) {
            const float v = 2 * kPi * static_cast<float>(t) / static_cast<float>(sides);
            // Already of unit length, because `ring` is a unit vector at right angles to the y
            // axis.
            const glm::vec3 n = ring * std::cos(v) + glm::vec3(0, std::sin(v), 0);
            Vertex(*mesh, ring * radius + n * tube, n,
                   {static_cast<float>(s) / static_cast<float>(segments),
                    static_cast<float>(t) / static_cast<float>(sides)});
        }
    }
    GridIndices(*mesh, 0, segments + 1, sides + 1);
    mesh->Finish();
    return mesh;
}

std::shared_ptr<Mesh> Primitives::Plane(float width, float depth, int subdivisions) {
    subdivisions = std::max(1, subdivisions);
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Plane";
    for (int j = 0; j <= subdivisions; ++j) {
        for (int i = 0; i <= subdivisions; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(subdivisions);
            const float v = static_cast<float>(j) / static_cast<float>(subdivisions);
            Vertex(*mesh, {(u - 0.5f) * width, 0, (v - 0.5f) * depth}, {0, 1, 0}, {u, v});
        }
    }
    GridIndices(*mesh, 0, subdivisions + 1, subdivisions + 1);
    mesh->Finish();
    return mesh;
}

std::shared_ptr<Mesh> Primitives::RoundedBox(const glm::vec3& size, float radius, int cornerSegments) {
    cornerSegments = std::max(1, cornerSegments);
    const glm::vec3 half = size * 0.5f;
    // A radius above the smallest half extent would turn the inner box inside out.
    radius = std::clamp(radius, 0.0f, std::min({half.x, half.y, half.z}));
    // Half extents of the box that remains after removing the rounding. The surface is the set of
    // points at distance `radius` from it.
    const glm::vec3 inner = half - glm::vec3(radius);
    // Grid coordinates along one axis: dense over the rounded edges, one span across the flat part.
    auto coordinates = [&](float h, float in) {
        std::vector<float> values;
        // The cosine falls from 1 to 0, so values go from the outer edge to the start of the flat
        // part. With in = 0.35, radius 0.15 and 3 segments they are about -0.5, -0.48, -0.425,
        // -0.35, and the second loop mirrors them.
        for (int k = 0; k <= cornerSegments; ++k)
            values.push_back(-in - radius * std::cos(0.5f * kPi * static_cast<float>(k) /
                                                     static_cast<float>(cornerSegments)));
        for (int k = cornerSegments; k >= 0; --k)
            values.push_back(in + radius * std::cos(0.5f * kPi * static_cast<float>(k) /
                                                    static_cast<float>(cornerSegments)));
        // Happens when the radius takes up the whole half extent on this axis. Both halves then
        // contain 0, and the erased entry is the first one of the second half.
        if (in <= 0)
            values.erase(values.begin() + cornerSegments + 1);  // no flat span: do not repeat the middle
        (void)h;
        return values;
    };
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "RoundedBox";
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            const std::vector<float> us = coordinates(half[u], inner[u]);
            const std::vector<float> vs = coordinates(half[v], inner[v]);
            const auto base = static_cast<std::uint32_t>(mesh->positions.size());
            for (float cv : vs) {
                for (float cu : us) {
                    glm::vec3 p;
                    p[axis] = sign * half[axis];
                    p[u] = cu;
                    p[v] = cv;
                    // The grid point on the sharp box is pulled to the nearest point of the inner
                    // box, then pushed out by `radius`. Corner (0.5, 0.5, 0.5) goes to (0.35,
                    // 0.35, 0.35) and ends near 0.437 on each axis. Neighbouring faces start from
                    // the same edge points, so their borders meet.
                    const glm::vec3 clamped = glm::clamp(p, -inner, inner);
                    glm::vec3 d = p - clamped;
                    glm::vec3 n(0);
                    n[axis] = sign;
                    // With radius 0 the point is already on the inner box and `d` has no direction
                    // to normalise, so the face normal set above stays.
                    if (glm::length(d) > 1e-6f)
                        n = glm::normalize(d);
                    Vertex(*mesh, clamped + n * radius, n, {(cu / size[u]) + 0.5f, (cv / size[v]) + 0.5f});
                }
            }
            GridIndices(*mesh, base, static_cast<int>(vs.size()), static_cast<int>(us.size()));
        }
    }
    mesh->Finish();
    return mesh;
}

std::shared_ptr<Mesh> Primitives::Quad(float width, float height) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Quad";
    // Rows go from bottom to top and columns from left to right, the 2 x 2 order that GridIndices
    // expects.
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
            Vertex(*mesh,
                   {(static_cast<float>(i) - 0.5f) * width, (static_cast<float>(j) - 0.5f) * height, 0},
                   {0, 0, -1}, {static_cast<float>(i), static_cast<float>(j)});
    GridIndices(*mesh, 0, 2, 2);
    mesh->Finish();
    return mesh;
}

std::shared_ptr<Mesh> Primitives::Create(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Sphere:
            return Sphere();
        case PrimitiveType::Capsule:
            return Capsule();
        case PrimitiveType::Box:
            return Box();
        case PrimitiveType::Cylinder:
            return Cylinder();
        case PrimitiveType::Cone:
            return Cone();
        case PrimitiveType::Torus:
            return Torus();
        case PrimitiveType::Plane:
            return Plane();
        case PrimitiveType::RoundedBox:
            return RoundedBox();
        case PrimitiveType::Quad:
            return Quad();
    }
    // Reached only by a value outside the enumerators, since every listed kind returns above.
    return Box();
}

std::shared_ptr<const Mesh> Primitives::Shared(PrimitiveType type) {
    static std::mutex mutex;
    static std::map<PrimitiveType, std::shared_ptr<const Mesh>> meshes;
    // Held while the mesh is built, so two threads asking for the same kind cannot both create it.
    // The mutex is not recursive: a builder that called Shared would deadlock.
    std::lock_guard lock(mutex);
    // A first request inserts an empty pointer, which is filled below. Entries are not removed, so
    // later calls return the same mesh.
    auto& slot = meshes[type];
    if (!slot)
        slot = Create(type);
    return slot;
}

}  // namespace engine
