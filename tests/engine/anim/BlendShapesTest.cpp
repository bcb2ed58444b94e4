#include <gtest/gtest.h>

#include "engine/anim/BlendShapes.h"
#include "engine/core/GameObject.h"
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
    ASSERT_EQ(target, static_cast<engine::BlendShapeTarget*>(mesh));
    EXPECT_EQ(target->BlendShapeCount(), 5);
    EXPECT_EQ(target->GetBlendShapeIndex("cheeks"), 4);
    EXPECT_EQ(target->GetBlendShapeIndex("nose"), -1);

    const auto before = mesh->Version();
    target->SetBlendShapeWeight(0, 200.0f);  // kept as given, past 100
    EXPECT_FLOAT_EQ(target->GetBlendShapeWeight(0), 200.0f);
    EXPECT_GT(mesh->Version(), before);
    const auto unchanged = mesh->Version();
    target->SetBlendShapeWeight(0, 200.0f);
    EXPECT_EQ(mesh->Version(), unchanged);

    target->SetBlendShapeWeight(7, 50.0f);
    EXPECT_TRUE(world.Logs().Contains("out of range"));
    EXPECT_FLOAT_EQ(target->GetBlendShapeWeight(7), 0.0f);
    EXPECT_EQ(mesh->Weights(), (std::vector<float>{200, 0, 0, 0, 0}));
}

}  // namespace
