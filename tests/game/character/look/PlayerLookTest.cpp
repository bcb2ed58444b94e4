// The player drawn for real in an offscreen window, from the front and from behind (where the
// follow camera sees it): the face shows its eyes on skin, the back of the head its hair, so the
// head reads as a head from both sides. With NOMFARE_SCREENSHOT_DIR set, the pictures are also
// written there.

#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/testing/SharedWindow.h"
#include "tests/game/character/CharacterFixture.h"

namespace {

constexpr int kWidth = 270;
constexpr int kHeight = 480;

// What the head region of a picture holds.
struct HeadPixels {
    int total = 0;
    int eyeWhite = 0;
    int skin = 0;
    int hair = 0;
};

class PlayerLookTest : public character_test::CharacterFixture {
protected:
    void SetUp() override {
        std::string error;
        window = engine::testing::SharedOffscreenWindow(kWidth, kHeight, error);
        if (!window)
            GTEST_SKIP() << "No OpenGL ES 3 context on the offscreen video driver here: " << error;
        CharacterFixture::SetUp();
        engine::Log::SetTerminalEnabled(false);
        platform = std::make_unique<engine::Platform>(world.GetWorld(), window);
        renderer = std::make_unique<engine::Renderer>(world.GetWorld(), *window);
        renderer->SetPresent(false);
        auto* sun = world.Create("Sun");
        sun->AddComponent<engine::Light>();
        sun->GetTransform()->SetEulerAngles({50, -30, 0});
        Floor();
    }
    void TearDown() override {
        renderer.reset();
        platform.reset();
        engine::Log::SetTerminalEnabled(true);
        CharacterFixture::TearDown();
    }

    // Looks at the head from `eye`, draws a frame and sorts the pixels around the head.
    HeadPixels Look(glm::vec3 eye, const std::string& name) {
        engine::GameObject* cameraObject = world.Create("Main Camera");
        cameraObject->SetTag("MainCamera");
        auto* camera = cameraObject->AddComponent<engine::Camera>();
        camera->SetFieldOfView(40);
        const glm::vec3 head = player->Head()->GetTransform()->Position();
        cameraObject->GetTransform()->SetPosition(head + eye);
        cameraObject->GetTransform()->LookAt(head);
        world.Step(2);
        const engine::Image image = renderer->CaptureFrame();
        if (const char* dir = std::getenv("NOMFARE_SCREENSHOT_DIR"))
            image.WritePng(std::string(dir) + "/player_" + name + ".png");

        // The head's disc on screen: its centre and its radius, from a point on its rim.
        const glm::vec3 centre = camera->WorldToScreenPoint(head);
        const glm::vec3 rim = camera->WorldToScreenPoint(head + glm::vec3(0, 0.55f, 0));
        const float radius = glm::distance(glm::vec2(centre), glm::vec2(rim));
        HeadPixels pixels;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // Screen points have y up; picture rows run down.
                const glm::vec2 p(static_cast<float>(x), static_cast<float>(kHeight - 1 - y));
                if (glm::distance(p, glm::vec2(centre)) > radius)
                    continue;
                ++pixels.total;
                const engine::Color c = image.Pixel(x, y);
                if (c.r > 0.85f && c.g > 0.85f && c.b > 0.85f)
                    ++pixels.eyeWhite;
                else if (c.r > 0.6f && c.g > 0.4f && c.b > 0.3f && c.r > c.g && c.g > c.b &&
                         c.r - c.b > 0.15f)
                    ++pixels.skin;
                else if (c.r < 0.5f && c.r > c.b + 0.04f && c.g >= c.b && c.r > c.g)
                    ++pixels.hair;
            }
        }
        world.GetWorld().Destroy(cameraObject);
        return pixels;
    }

    engine::Window* window = nullptr;
    std::unique_ptr<engine::Platform> platform;
    std::unique_ptr<engine::Renderer> renderer;
    character_test::PlayerController* player = nullptr;
};

TEST_F(PlayerLookTest, FaceInFrontHairBehind) {
    player = Player();
    world.Step(30);  // the ragdoll settles under the head
    glm::vec3 forward = player->Head()->GetTransform()->Forward();
    forward = glm::normalize(glm::vec3(forward.x, 0, forward.z));
    // The face looks up and forward, at a camera above the way ahead (the follow camera as the head
    // walks towards it); the back of the skull is hair, seen from behind at the head's height.
    const HeadPixels front = Look(forward * 2.4f + glm::vec3(0, 2.4f, 0), "front");
    ASSERT_GT(front.total, 500) << "the head fills a fair part of the picture";
    EXPECT_GT(front.eyeWhite, front.total / 40) << "two eyes look at the camera";
    EXPECT_GT(front.skin, front.total / 3) << "a face of skin";
    EXPECT_LT(front.hair, front.total / 2) << "the hair stays off the face";

    const HeadPixels back = Look(-forward * 3.4f + glm::vec3(0, 0.2f, 0), "back");
    ASSERT_GT(back.total, 500);
    EXPECT_GT(back.hair, back.total / 3) << "the back of the head is hair, not a bare ball";
    EXPECT_LT(back.eyeWhite, back.total / 100) << "no eyes at the back";
}

}  // namespace
