#include <gtest/gtest.h>

#include <stb_image.h>

#include <filesystem>
#include <string>

#include "app/demo/HeadlessDemo.h"
#include "app/demo/RenderedDemo.h"
#include "engine/platform/Window.h"

namespace {

// One window for the whole program, kept open so the GL driver stays loaded (see
// LeakSuppressions.cpp); every rendered run draws in it. Null when no context can be made.
engine::Window* SharedWindow(std::string* error) {
    static std::string createError;
    static engine::Window* window = [] {
        engine::WindowOptions options;
        options.offscreen = true;
        options.width = 90;
        options.height = 160;
        return engine::Window::Create(options, &createError).release();
    }();
    *error = createError;
    return window;
}

// Runs a scene offscreen for six frames and checks that the screenshots of frames 3 and 6 are
// real pictures of the window's size.
void RunAndCheckShots(const std::string& scene) {
    std::string error;
    engine::Window* window = SharedWindow(&error);
    if (!window)
        GTEST_SKIP() << "No OpenGL ES 3 context on the offscreen driver: " << error;

    const auto dir = std::filesystem::temp_directory_path() / ("nomfare_demo_test_shots_" + scene);
    std::filesystem::remove_all(dir);
    demo::RenderedDemoOptions options;
    options.frames = 6;
    options.screenshotEvery = 3;
    options.screenshotDir = dir.string();
    options.window = window;
    options.scene = scene;
    ASSERT_EQ(demo::RunRenderedDemo(options), 0);

    for (const char* name : {"frame_00003.png", "frame_00006.png"}) {
        int w = 0, h = 0, channels = 0;
        unsigned char* pixels = stbi_load((dir / name).string().c_str(), &w, &h, &channels, 4);
        ASSERT_NE(pixels, nullptr) << name;
        EXPECT_EQ(w, 90);
        EXPECT_EQ(h, 160);
        // Not a blank frame: the picture has many different colours.
        int distinct = 0;
        for (int i = 4; i < w * h * 4; i += 4)
            distinct += pixels[i] != pixels[i - 4] || pixels[i + 1] != pixels[i - 3] ? 1 : 0;
        EXPECT_GT(distinct, 200) << name;
        stbi_image_free(pixels);
    }
    std::filesystem::remove_all(dir);
}

TEST(RenderedDemoTest, RunsOffscreenAndWritesItsScreenshots) {
    RunAndCheckShots("food");
}

TEST(RenderedDemoTest, FigureSceneRunsOffscreenAndWritesItsScreenshots) {
    RunAndCheckShots("figure");
}

TEST(RenderedDemoTest, UnknownSceneIsRefusedBeforeAnyWindowOpens) {
    demo::RenderedDemoOptions options;
    options.scene = "nowhere";
    EXPECT_EQ(demo::RunRenderedDemo(options), 1);
}

TEST(RenderedDemoTest, HeadlessDemoNeedsNoWindow) {
    demo::HeadlessDemoOptions options;
    EXPECT_EQ(demo::RunHeadlessDemo(options), 0);
}

}  // namespace
