/*
 * Puts hand-made SDL events into the queue and checks what they become: touches, keys, screen
 * sizes and component callbacks. The fixture borrows one shared offscreen window of 200 by 100 and
 * builds a new world and a new Platform around it for each test. The helpers merely queue an
 * event, and its effect shows after the next world.Step, so the tests push, step and then check.
 * The render scale test at the end is plain arithmetic and needs no window.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/platform/Input.h"
#include "engine/platform/Lifecycle.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/testing/SharedWindow.h"
#include "engine/testing/TestWorld.h"

namespace {

// Events pushed into SDL's queue go through the same translation as the operating system's.
class WindowPlatformTest : public ::testing::Test {
protected:
    // Without a window the skip returns from here at once, which leaves platform null, and the
    // test body does not run.
    void SetUp() override {
        // One window for the program, never closed (see LeakSuppressions.cpp).
        std::string error;
        engine::Window* shared = engine::testing::SharedOffscreenWindow(200, 100, error);
        if (!shared)
            GTEST_SKIP() << "No window on the offscreen video driver here: " << error;
        window = shared;
        // The window and SDL's queue outlive a single test, so events left over from an earlier
        // one are dropped before the new Platform can read them.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        platform = std::make_unique<engine::Platform>(world.GetWorld(), window);
    }

    // SDL_PushEvent gives 1 when the event was queued, 0 when a filter dropped it and a negative
    // number on error, so comparing with 1 catches both failures.
    void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    // Meant for button presses and releases: the position goes into the button part of the event,
    // in window points.
    void Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        e.button.windowID = SDL_GetWindowID(window->Handle());
        Push(e);
    }
    // SDL gives finger positions as fractions of the window and not as points: (0.25, 0.75) in a
    // window of 200 by 100 is (50, 75).
    void Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Push(e);
    }
    // Window events share one SDL type. The kind goes in a field of its own, and the id says which
    // window is meant.
    void WindowEvent(Uint8 kind) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = kind;
        e.window.windowID = SDL_GetWindowID(window->Handle());
        Push(e);
    }

    // The order of these members matters. The world comes first because input is looked up in it
    // during construction, and because the platform, which refers to the world, is then destroyed
    // before it.
    engine::testing::TestWorld world;
    engine::Window* window = nullptr;
    std::unique_ptr<engine::Platform> platform;
    engine::Input& input = world.GetWorld().Service<engine::Input>();
};

TEST_F(WindowPlatformTest, ScreenFollowsTheWindowAndPointersAreInScreenPixels) {
    engine::Screen& screen = world.GetWorld().Service<engine::Screen>();
    EXPECT_EQ(screen.Width(), 200);
    EXPECT_EQ(screen.Height(), 100);
    EXPECT_GT(screen.Dpi(), 0.0f);
    EXPECT_NE(window->GlVersion().find("OpenGL ES 3"), std::string::npos) << window->GlVersion();

    Mouse(SDL_MOUSEBUTTONDOWN, 50, 25);
    world.Step();
    ASSERT_EQ(input.TouchCount(), 1);
    // The mouse shows up as a touch under an id of its own, so code that reads touches works with
    // either.
    EXPECT_EQ(input.GetTouch(0).fingerId, engine::Input::kMousePointerId);
    EXPECT_EQ(input.GetTouch(0).position, glm::vec2(50, 25));
    Mouse(SDL_MOUSEBUTTONUP, 50, 25);
    world.Step();
    EXPECT_TRUE(input.GetMouseButtonUp());

    // Rendering at half the window's size: window points map onto the smaller screen.
    screen.SetResolution(100, 50, false);
    // This frame lets the platform carry out the request, which may resize the window itself.
    world.Step();
    SDL_SetWindowSize(window->Handle(), 200, 100);  // keep the window as it was
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 50);
    world.Step();
    ASSERT_EQ(input.TouchCount(), 1);
    const glm::vec2 mapped = input.GetTouch(0).position;
    // The window's size is read back, not assumed. If it is 200 wide, the point 100 maps to 100 *
    // 100 / 200 = 50 on the screen of width 100.
    int w = 0, h = 0;
    SDL_GetWindowSize(window->Handle(), &w, &h);
    EXPECT_FLOAT_EQ(mapped.x, 100.0f * 100.0f / static_cast<float>(w));
    Mouse(SDL_MOUSEBUTTONUP, 100, 50);
    world.Step();
}

TEST_F(WindowPlatformTest, FingersGetSmallIdsAndKeysAndLifecycleArrive) {
    // SDL's finger ids can be any number. They are turned into small ids in the order of the
    // presses, so 9001 becomes 1 and 7 becomes 2.
    Finger(SDL_FINGERDOWN, 9001, 0.5f, 0.5f);
    Finger(SDL_FINGERDOWN, 7, 0.25f, 0.75f);
    world.Step();
    ASSERT_EQ(input.TouchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).fingerId, 1);
    EXPECT_EQ(input.GetTouch(1).fingerId, 2);
    EXPECT_EQ(input.GetTouch(1).position, glm::vec2(50, 75));
    Finger(SDL_FINGERUP, 9001, 0.5f, 0.5f);
    // Two frames let the lifted finger leave the list, so that its id is free again for the next
    // press.
    world.Step();
    world.Step();
    Finger(SDL_FINGERDOWN, 42, 0.1f, 0.1f);  // takes the freed id 1
    world.Step();
    // Looked up by id, since the order in the list may change: the finger still held keeps 2 while
    // the new one gets 1.
    EXPECT_NE(input.FindTouch(1), nullptr);
    EXPECT_NE(input.FindTouch(2), nullptr);

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_u;
    Push(key);
    world.Step();
    EXPECT_TRUE(input.GetKeyDown(engine::Key::U));

    struct Recorder : engine::Component {
        std::vector<std::string> calls;
        void OnApplicationPause(bool p) override { calls.push_back(p ? "pause" : "resume"); }
        void OnApplicationFocus(bool f) override { calls.push_back(f ? "focus" : "blur"); }
        void OnApplicationQuit() override { calls.push_back("quit"); }
    };
    auto* recorder = world.Create("Recorder")->AddComponent<Recorder>();
    // Both events wait in the queue and are handled in one frame, so their order in the queue has
    // to survive the translation.
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    world.Step();
    WindowEvent(SDL_WINDOWEVENT_RESTORED);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    // The close request goes last because nothing is reported after a quit.
    WindowEvent(SDL_WINDOWEVENT_CLOSE);
    world.Step();
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"blur", "pause", "resume", "focus", "quit"}));
    EXPECT_TRUE(world.GetWorld().QuitRequested());
}

// A resolution the window would not take (a desktop window asked to fill the display, a page)
// becomes a share of the window's pixels in the window's own shape.
TEST(RenderScaleTest, ARefusedResolutionKeepsTheWindowsShapeAtTheShareAsked) {
    // The drawable is what the window really has in pixels, width and height are what was asked
    // for, and screen is the size expected to come out.
    struct Case {
        glm::ivec2 drawable;
        int width, height;
        glm::ivec2 screen;
    };
    // Short side is measured against short side and long against long, and the smaller share
    // counts, up to 1. For the square window the shares are 540 / 1000 = 0.54 and 960 / 1000 =
    // 0.96, so 0.54 gives 540 by 540.
    const Case cases[] = {
        {{1080, 1920}, 540, 960, {540, 960}},      // half the pixels each way
        {{1000, 1000}, 540, 960, {540, 540}},      // a square window stays square
        {{1920, 1080}, 540, 960, {960, 540}},      // turned since: long side to long side
        {{1080, 1920}, 2160, 3840, {1080, 1920}},  // never more than the window has
        {{0, 0}, 540, 960, {1, 1}},                // a minimised window
        {{1080, 1920}, 0, 960, {1080, 1920}},      // a broken request changes nothing
    };
    for (const Case& c : cases) {
        // One scale serves both sides, which is what keeps the window's shape. The size is held to
        // at least one pixel, so a window of 0 by 0 still gives 1 by 1.
        const float scale = engine::Platform::RenderScaleFor(c.drawable, c.width, c.height);
        EXPECT_EQ(engine::Platform::ScaledSize(c.drawable, scale), c.screen)
            << c.drawable.x << "x" << c.drawable.y << " asked " << c.width << "x" << c.height;
    }
}

}  // namespace
