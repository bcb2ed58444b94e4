// Browser backend of the player loop: one frame per animation frame of the page, never a blocking
// wait. The page being hidden or shown is delivered at once as the application's pause and resume,
// because a hidden page gets no more animation frames in which the window's events would be read.
// The browser's back (a phone's back gesture or button, the browser's back arrow) is the game's
// back key while the game runs: the page keeps one history entry of its own on top, and each
// return from it is a press of the back key. Once the game has quit, back leaves the page again.
//
// The call leaves main() for the browser's event loop by a JavaScript exception that passes the
// C++ frames without running their destructors, so the caller's world stays where it is, on the
// stack. Each animation frame then runs with the stack pointer set back to where this call had it,
// below the caller's frames, so a frame's own stack never overwrites them.

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/stack.h>

#include <cstdint>

#include "engine/log/Log.h"
#include "engine/platform/Input.h"
#include "engine/platform/Lifecycle.h"
#include "engine/platform/Platform.h"

namespace engine {
namespace {

struct LoopState {
    World* world = nullptr;
    RunOptions options;
    long long frames = 0;
    double lastSeconds = -1;
};

LoopState& State() {
    static LoopState state;
    return state;
}

// Keeps an entry of the game's own on top of the page's history and counts the browser's back
// presses that return from it (each puts the entry back). The entry is made at the player's first
// touch, click or key: browsers skip, on back, history entries that a page made before any.
// (No comments inside the JavaScript: it is pasted onto one line.)
// clang-format off
EM_JS(void, InstallBackGuard, (), {
    if (typeof history === "undefined" || typeof history.pushState !== "function" || Module.nomfareBackGuard)
        return;
    Module.nomfareBackPresses = 0;
    Module.nomfareBackGuard = function() {
        Module.nomfareBackPresses++;
        history.pushState({nomfareBackGuard: true}, "");
    };
    Module.nomfareBackGuardStart = function() {
        window.removeEventListener("pointerdown", Module.nomfareBackGuardStart, true);
        window.removeEventListener("keydown", Module.nomfareBackGuardStart, true);
        if (!Module.nomfareBackGuard)
            return;
        history.pushState({nomfareBackGuard: true}, "");
        window.addEventListener("popstate", Module.nomfareBackGuard);
    };
    window.addEventListener("pointerdown", Module.nomfareBackGuardStart, true);
    window.addEventListener("keydown", Module.nomfareBackGuardStart, true);
});
EM_JS(int, TakeBackPresses, (), {
    const presses = Module.nomfareBackPresses || 0;
    Module.nomfareBackPresses = 0;
    return presses;
});
EM_JS(void, RemoveBackGuard, (), {
    if (!Module.nomfareBackGuard)
        return;
    window.removeEventListener("pointerdown", Module.nomfareBackGuardStart, true);
    window.removeEventListener("keydown", Module.nomfareBackGuardStart, true);
    window.removeEventListener("popstate", Module.nomfareBackGuard);
    Module.nomfareBackGuard = undefined;
    if (history.state && history.state.nomfareBackGuard)
        history.back();
});
// clang-format on

// One frame; 0 once the loop has ended.
int RunFrame() {
    LoopState& state = State();
    World& world = *state.world;
    if (world.QuitRequested() || (state.options.maxFrames > 0 && state.frames >= state.options.maxFrames)) {
        emscripten_set_visibilitychange_callback(nullptr, false, nullptr);
        RemoveBackGuard();
        world.Service<Lifecycle>().Quit(world);
        return 0;
    }
    // The browser's back presses since the last frame, as presses of the back key.
    for (int presses = TakeBackPresses(); presses > 0; --presses) {
        world.Service<Input>().KeyDown(kBackKey);
        world.Service<Input>().KeyUp(kBackKey);
    }
    const double now = emscripten_get_now() / 1000.0;
    const double elapsed = state.lastSeconds < 0 ? 1.0 / 60.0 : now - state.lastSeconds;
    state.lastSeconds = now;
    world.Step(state.options.fixedFrameSeconds > 0 ? state.options.fixedFrameSeconds : elapsed);
    // The page's clock starts at navigation: this is the load time a player waits through.
    if (++state.frames == 1)
        Log::Infof("First frame drawn {:.0f} ms after navigation", emscripten_get_now());
    return 1;
}

// Runs `frame` (a function's table index) on every animation frame until it returns 0. It keeps
// the last frames' main-thread times in milliseconds (Module.nomfareFrameTimes) and the time of the
// first frame after navigation, the load time a player waits through (Module.nomfareFirstFrameMs),
// for measuring the page. (No comments inside the JavaScript: it is pasted onto one line.)
// Runs `frame`, with the stack pointer at `stackPointer`, and leaves the calling code for the
// browser.
// clang-format off
EM_JS(void, RunOnAnimationFrames, (int frame, void* stackPointer), {
    const step = getWasmTableEntry(frame);
    const times = Module.nomfareFrameTimes = [];
    const tick = function() {
        stackRestore(stackPointer);
        const started = performance.now();
        const more = step();
        times.push(performance.now() - started);
        if (Module.nomfareFirstFrameMs === undefined)
            Module.nomfareFirstFrameMs = performance.now();
        if (times.length > 3600)
            times.shift();
        if (more)
            requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
    throw "unwind";
});
// clang-format on

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    World& world = *State().world;
    world.Service<Lifecycle>().Handle(
        world, event->hidden ? LifecycleEvent::EnteredBackground : LifecycleEvent::EnteredForeground);
    // The time spent hidden is not a frame's time.
    State().lastSeconds = -1;
    return EM_FALSE;
}

}  // namespace

long long RunPlayerLoop(World& world, const RunOptions& options) {
    LoopState& state = State();
    state.world = &world;
    state.options = options;
    state.frames = 0;
    state.lastSeconds = -1;
    emscripten_set_visibilitychange_callback(nullptr, false, &OnVisibility);
    InstallBackGuard();
    int (*frame)() = &RunFrame;
    RunOnAnimationFrames(static_cast<int>(reinterpret_cast<std::uintptr_t>(frame)),
                         reinterpret_cast<void*>(emscripten_stack_get_current()));
    return state.frames;  // not reached: the page runs the frames from here on
}

}  // namespace engine
