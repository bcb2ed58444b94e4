/*
 * Tests derive from this fixture, fill its world with objects and call Frame to step once and read
 * back the picture. GoogleTest builds a new fixture for each test, so world and renderer start
 * fresh, while the window is borrowed from a shared helper.
 */
#pragma once
// An offscreen window and renderer over a test world, for tests that look at rendered pixels.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/platform/Platform.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/testing/SharedWindow.h"
#include "engine/testing/TestWorld.h"

namespace rendertest {

class RenderFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

    static engine::Window* SharedWindow(std::string& error) {
        return engine::testing::SharedOffscreenWindow(kWidth, kHeight, error);
    }

    void SetUp() override {
        std::string error;
        window = SharedWindow(error);
        // The skip returns from SetUp with platform and renderer still null, and the test body
        // does not run. TearDown can still reset them.
        if (!window)
            GTEST_SKIP() << "No OpenGL ES 3 context on the offscreen video driver here: " << error;
        platform = std::make_unique<engine::Platform>(world.GetWorld(), window);
        renderer = std::make_unique<engine::Renderer>(world.GetWorld(), *window);
        renderer->SetPresent(false);
    }
    void TearDown() override {
        // The renderer goes first, then the platform, while the world and window they were built
        // on still exist.
        renderer.reset();
        platform.reset();
    }

    // Steps one frame and returns what it rendered.
    engine::Image Frame() {
        world.Step();
        return renderer->CaptureFrame();
    }

    engine::testing::TestWorld world;
    engine::Window* window = nullptr;
    std::unique_ptr<engine::Platform> platform;
    std::unique_ptr<engine::Renderer> renderer;
};

}  // namespace rendertest
