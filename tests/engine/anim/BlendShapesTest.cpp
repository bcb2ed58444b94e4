/*
 * Checks that face code can set blend shape weights by index or name without knowing what holds
 * them. The first test reaches a component through the BlendShapeTarget interface; the second
 * wraps a SkinnedMeshRenderer in an adapter and follows a weight through to the renderer. Both
 * also try an index outside the range, and the second outlives its renderer.
 */
#include <gtest/gtest.h>

#include "engine/anim/BlendShapes.h"
#include "engine/core/GameObject.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/testing/TestWorld.h"

namespace {

// How a renderer's skinned mesh offers its weights to the face code.
class FaceMesh : public engine::Component, public engine::BlendShapeWeights {
public:
    FaceMesh() : BlendShapeWeights({"mouthHeight", "mouthWidth", "mouthClose", "eyelids", "cheeks"}) {}
};

TEST(BlendShapes, FaceCodeDrivesTheMeshThroughTheTargetInterface) {
    engine::testing::TestWorld world;
    auto* mesh = world.Create("Face")->AddComponent<FaceMesh>();
    auto* target = mesh->GetComponent<engine::BlendShapeTarget>();
    // The component was added as FaceMesh but is looked up by an interface it inherits, so
    // GetComponent has to match base types too. The cast is needed because that base may sit at a
    // different address within the object.
    ASSERT_EQ(target, static_cast<engine::BlendShapeTarget*>(mesh));
    EXPECT_EQ(target->BlendShapeCount(), 5);
    EXPECT_EQ(target->GetBlendShapeIndex("cheeks"), 4);
    EXPECT_EQ(target->GetBlendShapeIndex("nose"), -1);

    const auto before = mesh->Version();
    target->SetBlendShapeWeight(0, 200.0f);  // kept as given, past 100
    EXPECT_FLOAT_EQ(target->GetBlendShapeWeight(0), 200.0f);
    EXPECT_GT(mesh->Version(), before);
    // Writing the value already held must leave the version alone, so a changed version means
    // changed weights.
    const auto unchanged = mesh->Version();
    target->SetBlendShapeWeight(0, 200.0f);
    EXPECT_EQ(mesh->Version(), unchanged);

    // Index 7 is past the five shapes: the write logs a message, the read gives 0, and the weight
    // list below keeps its size and values.
    target->SetBlendShapeWeight(7, 50.0f);
    EXPECT_TRUE(world.Logs().Contains("out of range"));
    EXPECT_FLOAT_EQ(target->GetBlendShapeWeight(7), 0.0f);
    EXPECT_EQ(mesh->Weights(), (std::vector<float>{200, 0, 0, 0, 0}));
}

}  // namespace

namespace {

TEST(BlendShapes, RendererAdapterDrivesASkinnedMesh) {
    engine::testing::TestWorld world;
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->indices = {0, 1, 2};
    for (const char* name : {"mouthHeight", "mouthWidth", "mouthClose"})
        mesh->blendShapes.push_back({name, std::vector<glm::vec3>(3, glm::vec3(0, 0, 0.1f)), {}});
    auto* renderer = world.Create("Face")->AddComponent<engine::SkinnedMeshRenderer>(mesh, nullptr);
    engine::RendererBlendShapes<engine::SkinnedMeshRenderer> face(renderer);

    EXPECT_EQ(face.BlendShapeCount(), 3);
    EXPECT_EQ(face.GetBlendShapeIndex("mouthClose"), 2);
    face.SetBlendShapeWeight(2, 60.0f);
    EXPECT_FLOAT_EQ(renderer->GetBlendShapeWeight(2), 60.0f);
    EXPECT_FLOAT_EQ(face.GetBlendShapeWeight(2), 60.0f);
    // The three shapes have indices 0 to 2, so 3 is the first one out of range.
    face.SetBlendShapeWeight(3, 10.0f);
    EXPECT_TRUE(world.Logs().Contains("out of range"));

    // The adapter stays usable after its renderer is gone and answers as if it had no shapes. The
    // raw renderer pointer must not be used from here on.
    engine::GameObject::DestroyImmediate(renderer->GetGameObject());
    EXPECT_EQ(face.BlendShapeCount(), 0);
    EXPECT_EQ(face.GetBlendShapeIndex("mouthClose"), -1);
}

}  // namespace
