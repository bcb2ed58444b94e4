/*
 * Tests mesh data on the CPU, without drawing anything. The first test builds each primitive from
 * a table, compares its bounds with the expected size and walks its index list three at a time to
 * check winding and normals. The second deforms a three-vertex strip through one renderer, baking
 * after changes to bones, blend weights and the renderer's own object. Those changes pile up, so
 * its later expectations depend on the earlier steps.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/render/Primitives.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/testing/TestWorld.h"

namespace {

using engine::PrimitiveType;

TEST(PrimitivesTest, EveryShapeIsCompleteAndFacesOutward) {
    // size is the full extent of the bounds on each axis, not half of it. convex turns on the
    // check against the centre, which cannot hold for the inner side of a torus or for flat shapes
    // whose centre lies in their own surface.
    struct Case {
        PrimitiveType type;
        const char* name;
        glm::vec3 size;
        bool convex;
    };
    const Case cases[] = {
        {PrimitiveType::Sphere, "sphere", {1, 1, 1}, true},
        {PrimitiveType::Capsule, "capsule", {1, 2, 1}, true},
        {PrimitiveType::Box, "box", {1, 1, 1}, true},
        {PrimitiveType::Cylinder, "cylinder", {1, 2, 1}, true},
        {PrimitiveType::Cone, "cone", {1, 1, 1}, true},
        {PrimitiveType::Torus, "torus", {1.3f, 0.3f, 1.3f}, false},
        {PrimitiveType::Plane, "plane", {10, 0, 10}, false},
        {PrimitiveType::RoundedBox, "rounded box", {1, 1, 1}, true},
        {PrimitiveType::Quad, "quad", {1, 1, 0}, false},
    };
    for (const Case& c : cases) {
        auto mesh = engine::Primitives::Create(c.type);
        // An empty mesh would pass the loops below without testing anything, so it ends the test
        // here.
        ASSERT_GT(mesh->TriangleCount(), 0u) << c.name;
        EXPECT_EQ(mesh->normals.size(), mesh->VertexCount()) << c.name;
        EXPECT_EQ(mesh->uvs.size(), mesh->VertexCount()) << c.name;
        // Must come before the triangle loop: a failed ASSERT leaves the test, so a bad index is
        // never used to read positions or normals.
        for (std::uint32_t index : mesh->indices)
            ASSERT_LT(index, mesh->VertexCount()) << c.name;
        const glm::vec3 size = mesh->GetBounds().Size();
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(size[axis], c.size[axis], 1e-3f) << c.name << " axis " << axis;
        const glm::vec3 centre = mesh->GetBounds().center;
        int wrong = 0;
        for (std::size_t t = 0; t < mesh->indices.size(); t += 3) {
            const glm::vec3 a = mesh->positions[mesh->indices[t]], b = mesh->positions[mesh->indices[t + 1]],
                            d = mesh->positions[mesh->indices[t + 2]];
            // Counter-clockwise from the front in the left-handed world: the front is -cross.
            const glm::vec3 front = -glm::cross(b - a, d - a);
            // The cross product's length is twice the triangle's area. With no area there is no
            // facing, and the dot product of zero would count as wrong.
            if (glm::length(front) < 1e-9f)
                continue;  // degenerate pole triangles
            // Only the sign of the dot product matters, so the summed normals need no normalising.
            const glm::vec3 normal = mesh->normals[mesh->indices[t]] + mesh->normals[mesh->indices[t + 1]] +
                                     mesh->normals[mesh->indices[t + 2]];
            if (glm::dot(front, normal) <= 0)
                ++wrong;
            // In a convex solid the line from the centre to a triangle's centroid points outward.
            // This catches a shape whose winding and normals are both inside out, which the check
            // above would accept.
            if (c.convex && glm::dot(front, (a + b + d) / 3.0f - centre) <= 0)
                ++wrong;
        }
        EXPECT_EQ(wrong, 0) << c.name;
    }
    EXPECT_EQ(engine::Primitives::Shared(PrimitiveType::Sphere),
              engine::Primitives::Shared(PrimitiveType::Sphere));
}

// A two-bone strip: the lower vertex follows bone 0, the upper one bone 1; one blend shape lifts
// every vertex by 1 at full weight.
std::shared_ptr<engine::Mesh> StripMesh() {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->positions = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    mesh->indices = {0, 1, 2};
    // One entry per vertex, in the order of positions. Vertex 0 sets only its weights and keeps
    // the default bone indices.
    mesh->boneWeights.resize(3);
    mesh->boneWeights[0].weights = {1, 0, 0, 0};
    mesh->boneWeights[1].bones = {1, 0, 0, 0};
    mesh->boneWeights[1].weights = {1, 0, 0, 0};
    mesh->boneWeights[2].bones = {0, 1, 0, 0};
    mesh->boneWeights[2].weights = {0.5f, 0.5f, 0, 0};
    // Identity bind poses match bones resting at the origin, so the strip is undeformed until a
    // bone moves.
    mesh->bindPoses = {glm::mat4(1), glm::mat4(1)};
    mesh->blendShapes.push_back({"Lift", {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}}, {}});
    mesh->Finish();
    return mesh;
}

TEST(SkinnedMeshTest, BonesAndBlendShapesDeformTheMesh) {
    engine::testing::TestWorld world;
    auto* body = world.Create("Body");
    auto* root = world.Create("Root");
    auto* tip = world.Create("Tip", root->GetTransform());
    auto* skinned = body->AddComponent<engine::SkinnedMeshRenderer>(
        StripMesh(), engine::Material::Create(engine::Color::White()));
    // The list order gives the bone indices used by the weights: root is 0, tip is 1.
    skinned->SetBones({root->GetTransform(), tip->GetTransform()});

    EXPECT_EQ(skinned->BakeMesh().positions[1], glm::vec3(0, 1, 0));  // at rest

    tip->GetTransform()->SetLocalPosition({2, 0, 0});
    const engine::Mesh& moved = skinned->BakeMesh();
    EXPECT_NEAR(glm::distance(moved.positions[0], glm::vec3(0, 0, 0)), 0, 1e-5f);
    EXPECT_NEAR(glm::distance(moved.positions[1], glm::vec3(2, 1, 0)), 0, 1e-5f);
    EXPECT_NEAR(glm::distance(moved.positions[2], glm::vec3(2, 0, 0)), 0, 1e-5f);  // half of the 2 m move

    ASSERT_EQ(skinned->BlendShapeCount(), 1);
    // Weights are percentages: 50 scales the lift of 1 to 0.5. Vertex 0 follows only the unmoved
    // root, so its height comes from the blend shape alone.
    skinned->SetBlendShapeWeight(0, 50);
    EXPECT_NEAR(skinned->BakeMesh().positions[0].y, 0.5f, 1e-5f);
    skinned->SetBlendShapeWeight(0, 250);  // clamped to 100
    EXPECT_FLOAT_EQ(skinned->GetBlendShapeWeight(0), 100);
    EXPECT_NEAR(skinned->BakeMesh().positions[0].y, 1.0f, 1e-5f);
    skinned->SetBlendShapeWeight(5, 30);  // no such shape: ignored
    EXPECT_FLOAT_EQ(skinned->GetBlendShapeWeight(5), 0);

    // Moving the renderer's own object does not move the deformed mesh in its local space.
    body->GetTransform()->SetPosition({0, 0, 3});
    // Baked positions are relative to the body, while the bones stay put in the world. Vertex 0
    // remains at world z 0, which is 0 - 3 = -3 seen from the body.
    EXPECT_NEAR(skinned->BakeMesh().positions[0].z, -3.0f, 1e-5f);
}

}  // namespace
