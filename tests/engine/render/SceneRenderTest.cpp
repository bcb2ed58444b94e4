/*
 * Renders small scenes offscreen and judges them by their pixels. Expected places are not
 * hard-coded: the tests project world points through the same camera that draws the picture and
 * sample the image there. Colour tests use wide thresholds so that shading does not upset them.
 * The tests for skinning, particles and trails draw on black, then change one thing at a time and
 * capture again.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderScene.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

using engine::Color;

class SceneRenderTest : public rendertest::RenderFixture {
protected:
    // The tests call this themselves; SetUp does not. It must run before camera is used, since the
    // pointer is null until then.
    void BuildScene() {
        auto* cameraObject = world.Create("Camera");
        cameraObject->SetTag("MainCamera");
        camera = cameraObject->AddComponent<engine::Camera>();
        cameraObject->GetTransform()->SetPosition({0, 3, -8});
        cameraObject->GetTransform()->LookAt(glm::vec3(0, 0.5f, 0));

        auto* lightObject = world.Create("Sun");
        lightObject->AddComponent<engine::Light>();
        lightObject->GetTransform()->SetEulerAngles({50, -30, 0});

        engine::RenderSettings::Of(world.GetWorld())
            .SetSkybox(engine::Material::CreateSky(Color(0.1f, 0.2f, 0.9f), Color(0.9f, 0.9f, 0.9f),
                                                   Color(0.3f, 0.3f, 0.3f), 0.5f));

        auto* floor = world.Create("Floor");
        floor->AddComponent<engine::MeshRenderer>(engine::Primitives::Shared(engine::PrimitiveType::Plane),
                                                  engine::Material::Create(Color(0.2f, 0.8f, 0.2f)));
        // The plane is 10 units wide, so the floor spans 30 by 30, enough to reach the bottom
        // corners of the view.
        floor->GetTransform()->SetLocalScale({3, 1, 3});

        auto* ball = world.Create("Ball");
        ball->AddComponent<engine::MeshRenderer>(engine::Primitives::Shared(engine::PrimitiveType::Sphere),
                                                 engine::Material::Create(Color(0.9f, 0.1f, 0.1f)));
        // The unit sphere scaled by 2 has radius 1, so a centre at height 1 rests it on the floor
        // at the origin.
        ball->GetTransform()->SetPosition({0, 1, 0});
        ball->GetTransform()->SetLocalScale(glm::vec3(2));
    }
    engine::Camera* camera = nullptr;
};

// Compares channels by ratio, so shading that dims all three alike still passes: (0.9, 0.1, 0.1)
// and half of it both count. The lower limit of 0.35 drops pixels too dark to tell, and greys fail
// the ratio.
bool Reddish(Color c) {
    return c.r > 0.35f && c.r > c.g * 2 && c.r > c.b * 2;
}
bool Greenish(Color c) {
    return c.g > 0.3f && c.g > c.r * 1.5f && c.g > c.b * 1.5f;
}

TEST_F(SceneRenderTest, FixedSceneShowsSkyGradientFloorAndObject) {
    BuildScene();
    const engine::Image image = Frame();
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    // Saves the picture only when the variable is set; otherwise getenv returns null and nothing
    // is written.
    if (const char* dir = std::getenv("NOMFARE_TEST_SCREENSHOTS"))
        image.WritePng(std::string(dir) + "/scene.png");

    // Sky: bluer at the top than just above the horizon.
    const int horizon = static_cast<int>(camera->WorldToScreenPoint({0, 3, 1000}).y);
    // The projected point is as high as the camera and very far off, so it lands on the horizon
    // row. At least 13 rows of sky keep the two samples apart: rows 0 to 3 at the top, and rows 8
    // to 10 when the horizon is at 13.
    ASSERT_GT(horizon, 12);
    const Color top = image.Average(0, 0, kWidth, 4);
    // Taken at the left edge, away from the ball, and ending a few rows above the horizon so no
    // floor is mixed in.
    const Color nearHorizon = image.Average(0, horizon - 5, 20, 3);
    EXPECT_GT(top.b, top.r + 0.3f) << "sky top is not blue";
    EXPECT_GT(nearHorizon.r, top.r + 0.1f) << "sky has no gradient towards the horizon";

    // Floor: green along the bottom edge.
    EXPECT_TRUE(Greenish(image.Average(0, kHeight - 8, 30, 8))) << "no green floor at the bottom left";

    // The ball sits where the camera projects it, and is shaded (not a flat disc).
    const glm::vec3 centre = camera->WorldToScreenPoint({0, 1, 0});
    const Color ballCentre =
        image.Average(static_cast<int>(centre.x) - 2, static_cast<int>(centre.y) - 2, 4, 4);
    EXPECT_TRUE(Reddish(ballCentre)) << "no red ball at " << centre.x << "," << centre.y;
    // The count bounds the ball's size: over 300 pixels rules out a stray speck, and under a third
    // of the image, 6400 pixels, rules out a red wash over everything.
    int red = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            red += Reddish(image.Pixel(x, y)) ? 1 : 0;
    EXPECT_GT(red, 300);
    EXPECT_LT(red, kWidth * kHeight / 3);

    // A blob shadow darkens the floor under the ball compared with open floor.
    const glm::vec3 under = camera->WorldToScreenPoint({-1.1f, 0, 0});
    // At x = -1.1 the sample lies just outside the ball's radius of 1, on floor that its shadow
    // should cover. The open sample at x = -4 has the same depth, so the shadow is the main
    // difference between them.
    const Color shadowed = image.Average(static_cast<int>(under.x) - 1, static_cast<int>(under.y) - 1, 2, 2);
    const glm::vec3 open = camera->WorldToScreenPoint({-4.0f, 0, 0});
    const Color lit = image.Average(static_cast<int>(open.x) - 1, static_cast<int>(open.y) - 1, 2, 2);
    // Compared with the lit floor rather than a fixed brightness, so the check does not depend on
    // the exact light level.
    EXPECT_LT(shadowed.g, lit.g - 0.05f) << "no shadow under the ball";
}

}  // namespace

namespace {

// Mean x of the reddish pixels, or -1 when there are none.
float RedCentroidX(const engine::Image& image) {
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const engine::Color c = image.Pixel(x, y);
            // The same limits as Reddish, so shaded parts of the sphere count too.
            if (c.r > 0.35f && c.r > c.g * 2 && c.r > c.b * 2) {
                sum += x;
                ++count;
            }
        }
    // Avoids dividing by zero. No real mean can be negative, so the ASSERT on the resting position
    // catches a picture without the sphere.
    return count ? static_cast<float>(sum / count) : -1.0f;
}

class SkinnedRenderTest : public rendertest::RenderFixture {};

TEST_F(SkinnedRenderTest, BlendShapeAndBoneMovesAreDrawn) {
    auto* cameraObject = world.Create("Camera");
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    // A black background can never pass as reddish, so the centroid comes from the sphere alone.
    camera->SetClearFlags(engine::CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(engine::Color::Black());
    cameraObject->GetTransform()->SetPosition({0, 0, -8});

    // A sphere whose one blend shape slides it 2 units to the right; bone 0 holds every vertex.
    auto mesh = std::make_shared<engine::Mesh>(*engine::Primitives::Sphere());
    // The mesh is a copy, so the shape, weights and bind pose added here leave the source sphere
    // alone. The shape needs one offset per vertex, hence the vector sized by VertexCount.
    mesh->blendShapes.push_back(
        {"Slide", std::vector<glm::vec3>(mesh->VertexCount(), glm::vec3(2, 0, 0)), {}});
    mesh->boneWeights.assign(mesh->VertexCount(), engine::BoneWeight{{0, 0, 0, 0}, {1, 0, 0, 0}});
    mesh->bindPoses = {glm::mat4(1)};
    auto* body = world.Create("Body");
    auto* bone = world.Create("Bone");
    auto* skinned = body->AddComponent<engine::SkinnedMeshRenderer>(
        mesh, engine::Material::Create(engine::Color(0.9f, 0.1f, 0.1f)));
    skinned->SetBones({bone->GetTransform()});

    const float rest = RedCentroidX(Frame());
    ASSERT_GT(rest, 0);
    // Three pixels of slack cover rasterised edges and uneven shading, which shift the mean a
    // little from the projected centre.
    EXPECT_NEAR(rest, camera->WorldToScreenPoint({0, 0, 0}).x, 3.0f);

    // At full weight the offset of 2 applies whole. The body and bone have not moved, so only the
    // blend shape can shift the picture.
    skinned->SetBlendShapeWeight(0, 100);
    const float slid = RedCentroidX(Frame());
    EXPECT_NEAR(slid, camera->WorldToScreenPoint({2, 0, 0}).x, 3.0f);

    bone->GetTransform()->SetPosition({-4, 0, 0});  // the bone carries the slid sphere to x = -2
    const float carried = RedCentroidX(Frame());
    EXPECT_NEAR(carried, camera->WorldToScreenPoint({-2, 0, 0}).x, 3.0f);
}

}  // namespace

namespace {

class EffectsRenderTest : public rendertest::RenderFixture {};

// Takes a plain function pointer, so the lambdas passed in must not capture anything.
int BrightPixels(const engine::Image& image, bool (*match)(engine::Color)) {
    int count = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            count += match(image.Pixel(x, y)) ? 1 : 0;
    return count;
}

TEST_F(EffectsRenderTest, ParticlesAndTrailsAreDrawnAndCleared) {
    auto* cameraObject = world.Create("Camera");
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->SetClearFlags(engine::CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(engine::Color::Black());
    cameraObject->GetTransform()->SetPosition({0, 0, -8});

    auto* burst = world.Create("Burst");
    auto* particles = burst->AddComponent<engine::ParticleSystem>();
    // With no speed and a point shape, the five particles stay stacked at the origin as one square
    // of size 1. The pixel count therefore shows that something is drawn, and the statistics below
    // show that it was five particles.
    particles->Main().startSpeed = 0.0f;
    particles->Main().startSize = 1.0f;
    particles->Main().startLifetime = 10.0f;
    particles->Main().startColor = engine::Color(0.2f, 1, 0.2f);
    particles->Emission().rateOverTime = 0;
    particles->Emission().bursts = {{0, 5}};
    particles->Shape().shape = engine::ParticleShape::Point;
    auto green = [](engine::Color c) { return c.g > 0.5f && c.r < 0.5f; };
    const engine::Image withParticles = Frame();
    EXPECT_GT(BrightPixels(withParticles, green), 50);
    EXPECT_EQ(engine::RenderScene::Of(world.GetWorld()).LastFrameStats().particles, 5);
    // Frame steps the world again, but the burst at time 0 has already fired, so no new particles
    // appear in the second picture.
    particles->Clear();
    EXPECT_EQ(BrightPixels(Frame(), green), 0);

    auto* runner = world.Create("Runner");
    auto* trail = runner->AddComponent<engine::TrailRenderer>();
    trail->startWidth = trail->endWidth = 0.5f;
    trail->startColor = trail->endColor = engine::Color(1, 0.2f, 0.2f);
    // Longer than the whole run, so the oldest points at the left end are still there when the
    // picture is taken.
    trail->time = 10;
    // Seven steps take the runner from x = -3 to x = 3, one unit at a time.
    for (int i = 0; i <= 6; ++i) {
        runner->GetTransform()->SetPosition({-3.0f + static_cast<float>(i), 0, 0});
        world.Step();
    }
    // Captures directly, because the loop has already stepped the world after the last move.
    const engine::Image withTrail = renderer->CaptureFrame();
    auto red = [](engine::Color c) { return c.r > 0.5f && c.g < 0.5f; };
    // A horizontal ribbon across the middle of the screen.
    const float left = camera->WorldToScreenPoint({-2.5f, 0, 0}).x,
                right = camera->WorldToScreenPoint({2.5f, 0, 0}).x;
    // Camera and trail are both at height 0, so the ribbon lies on the middle row. The samples at
    // x = -2.5 and 2.5 stay inside its ends at -3 and 3, and the one 25 rows higher is well clear
    // of its 0.5 width.
    const int y = kHeight / 2;
    EXPECT_TRUE(red(withTrail.Pixel(static_cast<int>(left), y)));
    EXPECT_TRUE(red(withTrail.Pixel(static_cast<int>(right), y)));
    EXPECT_FALSE(red(withTrail.Pixel(static_cast<int>(left), y - 25)));
    // The runner stands still during the next step, so the cleared trail has no length to draw a
    // ribbon along.
    trail->Clear();
    EXPECT_EQ(BrightPixels(Frame(), red), 0);
}

}  // namespace
