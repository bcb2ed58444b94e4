/*
 * Checks the callable wrapper that tweens use for their callbacks: which callables fit inside it,
 * how ownership passes on a move, and what an empty one does. Tracked counts its live copies and
 * its calls, so a leak, a double destruction or a call on the wrong copy shows up as a wrong
 * number.
 */
#include <array>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "engine/tween/InlineFunction.h"
#include "engine/tween/Tween.h"

namespace {

using engine::InlineFunction;
using engine::TweenCallback;

// Counts the live copies of itself, to show each callable is destroyed exactly once.
struct Tracked {
    static inline int live = 0;
    // Shared by all copies, so calls made through a wrapper's copy can be read from outside.
    std::shared_ptr<int> calls = std::make_shared<int>(0);
    Tracked() { ++live; }
    Tracked(const Tracked& other) : calls(other.calls) { ++live; }
    // The source stays in the live count until it is destroyed, but it has lost its `calls` and
    // must not be called again.
    Tracked(Tracked&& other) noexcept : calls(std::move(other.calls)) { ++live; }
    ~Tracked() { --live; }
    void operator()() const { ++*calls; }
};

TEST(InlineFunctionTest, SmallCallablesAreHeldInPlaceAndLargeOnesStillWork) {
    // What the game's tween callbacks capture: an object and a couple of handles to others.
    struct Game : engine::Object {};
    // Both handles stay empty, as only the size and type of the closure matter here.
    engine::Ref<Game> a, b;
    int* counter = nullptr;
    auto handles = [a, b, counter] { (void)a, (void)b, (void)counter; };
    EXPECT_TRUE(TweenCallback::StoresInPlace<decltype(handles)>());
    EXPECT_TRUE(TweenCallback::StoresInPlace<std::function<void()>>());

    int sum = 0;
    // With 4-byte ints this is 160 bytes, too much to be held in place.
    std::array<int, 40> big{};
    big[39] = 5;
    auto large = [&sum, big] { sum += big[39]; };
    EXPECT_FALSE(TweenCallback::StoresInPlace<decltype(large)>());
    TweenCallback onHeap = large;
    TweenCallback moved = std::move(onHeap);
    EXPECT_FALSE(onHeap);
    moved();
    EXPECT_EQ(sum, 5);
}

TEST(InlineFunctionTest, MovesCallsAndDestroysEachCallableOnce) {
    Tracked::live = 0;
    {
        Tracked original;
        const auto calls = original.calls;
        // Copies `original`, which stays alive beside the wrapper's own copy until the block ends.
        TweenCallback first = original;
        TweenCallback second = std::move(first);
        EXPECT_FALSE(first);
        ASSERT_TRUE(second);
        second();
        second();
        EXPECT_EQ(*calls, 2);
        TweenCallback third;
        third = std::move(second);
        third();
        EXPECT_EQ(*calls, 3);
        // Assigning null destroys the held callable at once, not at the end of the scope, so the
        // live count below is already down to 1.
        third = nullptr;
        EXPECT_FALSE(third);
        EXPECT_EQ(Tracked::live, 1);  // only `original` is left
    }
    EXPECT_EQ(Tracked::live, 0);
}

TEST(InlineFunctionTest, EmptySourcesMakeAnEmptyCallbackThatDoesNothing) {
    TweenCallback fromEmptyFunction = std::function<void()>();
    EXPECT_FALSE(fromEmptyFunction);
    fromEmptyFunction();  // no throw, no effect
    // A null function pointer makes an empty wrapper, and calling that returns a zero int, where
    // std::function would throw.
    InlineFunction<int(int)> fromNull = static_cast<int (*)(int)>(nullptr);
    EXPECT_FALSE(fromNull);
    EXPECT_EQ(fromNull(3), 0);
    InlineFunction<int(int)> doubler = [](int v) { return v * 2; };
    EXPECT_EQ(doubler(21), 42);
    InlineFunction<std::string(const std::string&)> echo = [](const std::string& s) { return s + s; };
    EXPECT_EQ(echo("ab"), "abab");
}

}  // namespace
