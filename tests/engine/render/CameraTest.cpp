/*
 * Checks how the camera converts between world, screen and viewport, and which camera the scene
 * takes as its main one. The fixture sets a screen of 800 by 400 and a camera that is moved and
 * tilted, so that a mistake in the offset or the rotation shows up. The layout test undoes that
 * pose to work with plain numbers. A screen point carries its distance along the view in z, and
 * that is what allows the way back to the world.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderScene.h"
#include "engine/testing/TestWorld.h"

namespace {

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The size fixes the shape of the view and puts the screen's centre at (400, 200), which
        // the layout test relies on.
        world.GetWorld().Service<engine::Screen>().SetResolution(800, 400, false);
        auto* object = world.Create("Camera");
        camera = object->AddComponent<engine::Camera>();
        object->GetTransform()->SetPosition({1, 2, -10});
        object->GetTransform()->SetEulerAngles({10, 20, 0});
    }
    engine::testing::TestWorld world;
    engine::Camera* camera = nullptr;
};

TEST_F(CameraTest, ScreenAndWorldPointsRoundTrip) {
    const glm::vec3 points[] = {{1, 2, 0}, {-3, 0.5f, 4}, {6, -2, 12}, {1.5f, 4, -5}};
    for (const glm::vec3& p : points) {
        const glm::vec3 screen = camera->WorldToScreenPoint(p);
        const glm::vec3 back = camera->ScreenToWorldPoint(screen);
        EXPECT_NEAR(glm::distance(back, p), 0.0f, 1e-3f) << p.x << "," << p.y << "," << p.z;
        // The ray through the screen point passes through the world point.
        const engine::Ray ray = camera->ScreenPointToRay(glm::vec2(screen));
        // Measured from the ray's own origin and not from the camera, because the ray starts on
        // the near plane.
        const glm::vec3 toPoint = p - ray.origin;
        // The cross product of two unit vectors has the sine of the angle between them as its
        // length, so 0 means the ray runs along the line to the point.
        EXPECT_NEAR(glm::length(glm::cross(ray.direction, glm::normalize(toPoint))), 0.0f, 1e-3f);
    }
}

TEST_F(CameraTest, LeftHandedScreenLayoutWithTopLeftOrigin) {
    camera->GetTransform()->SetPosition({0, 0, 0});
    // glm's quaternion constructor takes w first, so this is no rotation at all and clears the
    // fixture's tilt.
    camera->GetTransform()->SetRotation(glm::quat(1, 0, 0, 0));
    const glm::vec3 ahead = camera->WorldToScreenPoint({0, 0, 5});
    EXPECT_NEAR(ahead.x, 400, 1e-3f);
    EXPECT_NEAR(ahead.y, 200, 1e-3f);
    EXPECT_NEAR(ahead.z, 5, 1e-4f);                           // distance along the view
    EXPECT_GT(camera->WorldToScreenPoint({1, 0, 5}).x, 400);  // +X is to the right
    EXPECT_LT(camera->WorldToScreenPoint({0, 1, 5}).y, 200);  // +Y is up, so nearer the top
    EXPECT_LT(camera->WorldToScreenPoint({0, 0, -5}).z, 0);   // behind the camera

    // The top edge of the screen is half the vertical field of view above the axis.
    const glm::vec3 topCentre = camera->ScreenToWorldPoint({400, 0, 1});
    // Half of a 60 degree field is 30 degrees: at distance 1 the top edge lies tan(30) = 0.577
    // above the axis.
    EXPECT_NEAR(glm::degrees(std::atan2(topCentre.y, topCentre.z)), 30.0f, 1e-3f);
    const engine::Ray ray = camera->ScreenPointToRay({400, 200});
    EXPECT_NEAR(ray.direction.z, 1.0f, 1e-5f);
    EXPECT_NEAR(ray.origin.z, camera->NearClipPlane(), 1e-5f);
    const glm::vec3 viewport = camera->WorldToViewportPoint({0, 0, 5});
    EXPECT_NEAR(viewport.x, 0.5f, 1e-5f);
    EXPECT_NEAR(viewport.y, 0.5f, 1e-5f);
}

TEST_F(CameraTest, MainCameraPrefersTheTaggedOne) {
    // With no tagged camera present, an untagged one is taken.
    EXPECT_EQ(engine::RenderScene::Of(world.GetWorld()).MainCamera(), camera);
    auto* tagged = world.Create("Main");
    tagged->SetTag("MainCamera");
    auto* main = tagged->AddComponent<engine::Camera>();
    world.Step();
    EXPECT_EQ(engine::RenderScene::Of(world.GetWorld()).MainCamera(), main);
    // Switching the tagged camera off hands the role back at once, without a step in between.
    tagged->SetActive(false);
    EXPECT_EQ(engine::RenderScene::Of(world.GetWorld()).MainCamera(), camera);
}

}  // namespace
