#pragma once
// Procedural meshes with normals and texture coordinates. Each builder makes a new mesh; Shared()
// gives one process-wide mesh per kind at its default size, so objects that use it can be drawn
// together in one instanced call. The default detail is modest on purpose: a level holds about a
// thousand food items and may be drawn by a software rasteriser.

#include <memory>

#include "engine/render/Mesh.h"

namespace engine {

enum class PrimitiveType { Sphere, Capsule, Box, Cylinder, Cone, Torus, Plane, RoundedBox, Quad };

class Primitives {
public:
    // Unit sizes: sphere of diameter 1, capsule 1 wide and 2 tall, unit cube, cylinder 1 wide and
    // 2 tall, cone 1 wide and 1 tall (base at y = 0), torus of radius 0.5 with tube 0.15, plane
    // 10 x 10 facing up, rounded cube 1 x 1 x 1 with 0.15 corners, quad 1 x 1 facing -Z.
    static std::shared_ptr<const Mesh> Shared(PrimitiveType type);
    static std::shared_ptr<Mesh> Create(PrimitiveType type);

    static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 20, int rings = 14);
    static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2.0f, int segments = 20,
                                         int rings = 6);
    static std::shared_ptr<Mesh> Box(const glm::vec3& size = glm::vec3(1));
    static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
    static std::shared_ptr<Mesh> Cone(float radius = 0.5f, float height = 1.0f, int segments = 24);
    static std::shared_ptr<Mesh> Torus(float radius = 0.5f, float tube = 0.15f, int segments = 24,
                                       int sides = 12);
    static std::shared_ptr<Mesh> Plane(float width = 10.0f, float depth = 10.0f, int subdivisions = 1);
    static std::shared_ptr<Mesh> RoundedBox(const glm::vec3& size = glm::vec3(1), float radius = 0.15f,
                                            int cornerSegments = 3);
    static std::shared_ptr<Mesh> Quad(float width = 1.0f, float height = 1.0f);
};

}  // namespace engine
