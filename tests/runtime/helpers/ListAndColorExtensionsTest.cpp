/*
 * Tests random picks, shuffling, slicing and identity search on lists, then alpha replacement and
 * timed gradient walks on colours. The list tests seed the engine's random generator where chance
 * is involved and assert properties that hold for any draw. The colour walks run as tween
 * sequences, so a world with a 0.05 s step drives them and the label's colour is sampled between
 * steps.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Exceptions.h"
#include "engine/core/Random.h"
#include "engine/testing/TestWorld.h"
#include "runtime/helpers/ColorExtensions.h"
#include "runtime/helpers/ListExtensions.h"

namespace {

using engine::Color;
using Game::Scripts::Extensions::ColorExtensions;
using Game::Scripts::Helpers::ListExtensions;

TEST(ListExtensions, RandomPickHonoursThePredicateWhenItCan) {
    engine::Random::InitState(11);
    std::vector<int> values{1, 2, 3, 4, 5, 6, 7, 8};
    // Ignoring the predicate would give a 6 just one time in eight, so fifty hits in a row rule
    // out luck.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(ListExtensions::GetRandomElement(values, [](const int& v) { return v == 6; }), 6);

    // Nothing satisfies it: an element is returned anyway.
    const int any = ListExtensions::GetRandomElement(values, [](const int&) { return false; });
    EXPECT_NE(std::find(values.begin(), values.end(), any), values.end());

    for (int i = 0; i < 50; ++i) {
        // 2 and 4 are indices with the end excluded: values[2] is 3 and values[3] is 4.
        const int inRange = ListExtensions::GetRandomElement(values, 2, 4);
        EXPECT_TRUE(inRange == 3 || inRange == 4) << inRange;
    }
    // The result is the element itself, not a copy.
    int& picked = ListExtensions::GetRandomElement(values, [](const int& v) { return v == 2; });
    EXPECT_EQ(&picked, &values[1]);

    std::vector<int> empty;
    // There is no element to refer to in an empty list, so the call throws.
    EXPECT_THROW(ListExtensions::GetRandomElement(empty), engine::ArgumentError);
}

TEST(ListExtensions, ShuffleKeepsTheElementsAndChangesTheOrder) {
    engine::Random::InitState(3);
    const std::vector<int> original{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    bool changed = false;
    // One shuffle may by chance return the original order, so a change is required in at least one
    // of five rounds.
    for (int round = 0; round < 5; ++round) {
        std::vector<int> shuffled = original;
        ListExtensions::Shuffle(shuffled);
        changed = changed || shuffled != original;
        // The original is ascending, so sorting must restore it exactly. A lost or duplicated
        // element would show up here.
        std::sort(shuffled.begin(), shuffled.end());
        EXPECT_EQ(shuffled, original);
    }
    EXPECT_TRUE(changed);
    std::vector<int> single{42};
    ListExtensions::Shuffle(single);
    EXPECT_EQ(single, std::vector<int>{42});
}

TEST(ListExtensions, SubsetTakesAnEndIndex) {
    const std::vector<std::string> letters{"a", "b", "c", "d", "e", "f"};
    // Indices 2, 3 and 4 are taken and 5 is excluded. Equal bounds give an empty list, and an end
    // of 7 lies beyond the six elements and throws.
    EXPECT_EQ(ListExtensions::Subset(letters, 2, 5), (std::vector<std::string>{"c", "d", "e"}));
    EXPECT_TRUE(ListExtensions::Subset(letters, 3, 3).empty());
    EXPECT_THROW(ListExtensions::Subset(letters, 4, 7), engine::ArgumentError);
}

TEST(ListExtensions, IndexOfLooksForTheSameObject) {
    // Entries compare equal by name, so a search based on equality would find the lookalikes
    // below. The expected -1 shows that identity decides.
    struct Entry {
        std::string name;
        bool operator==(const Entry&) const = default;
    };
    auto first = std::make_shared<Entry>(Entry{"alpha"});
    auto second = std::make_shared<Entry>(Entry{"beta"});
    std::vector<std::shared_ptr<Entry>> entries{first, second};
    EXPECT_EQ(ListExtensions::IndexOf(entries, second), 1);
    EXPECT_EQ(ListExtensions::IndexOf(entries, std::make_shared<Entry>(Entry{"beta"})), -1);

    std::vector<Entry*> raw{first.get(), second.get()};
    Entry lookalike{"alpha"};
    EXPECT_EQ(ListExtensions::IndexOf(raw, first.get()), 0);
    EXPECT_EQ(ListExtensions::IndexOf(raw, &lookalike), -1);

    std::vector<std::string> names{"x", "y", "y"};
    const std::string y = "y";
    EXPECT_EQ(ListExtensions::IndexOf(names, y), -1);  // equal, but a distinct object
    // names[1] holds the same text, yet the result is 2, so the address is compared.
    EXPECT_EQ(ListExtensions::IndexOf(names, names[2]), 2);
}

// Colour target for the walks. It starts white, a colour neither gradient contains, so a label
// that has not been touched yet can be recognised.
struct Label {
    Color color = Color::White();
    const Color& GetColor() const { return color; }
    void SetColor(const Color& c) { color = c; }
};

struct ColorKey {
    Color color;
    float time;
};
// Key times are fractions of the walk's duration, listed in ascending order.
struct Gradient {
    std::vector<ColorKey> keys;
    const std::vector<ColorKey>& ColorKeys() const { return keys; }
};

// Each channel, alpha included, may differ by less than 0.02, which absorbs rounding in the
// interpolation.
bool Near(const Color& a, const Color& b) {
    return std::abs(a.r - b.r) < 0.02f && std::abs(a.g - b.g) < 0.02f && std::abs(a.b - b.b) < 0.02f &&
           std::abs(a.a - b.a) < 0.02f;
}

TEST(ColorExtensions, AlphaReplacesOnlyTheAlpha) {
    EXPECT_EQ(ColorExtensions::Alpha(Color(0.1f, 0.2f, 0.3f, 1.0f), 0.4f), Color(0.1f, 0.2f, 0.3f, 0.4f));
}

TEST(ColorExtensions, GradientWalkFollowsTheKeysInOrder) {
    engine::testing::TestWorld world(0.05);
    Label label;
    // Over 2 s the key at 0.5 falls at 1 s, so red to green and green to blue take one second
    // each.
    const Gradient gradient{{{Color::Red(), 0.0f}, {Color::Green(), 0.5f}, {Color::Blue(), 1.0f}}};
    engine::Sequence walk = ColorExtensions::DOGradientColor(&label, gradient, 2.0f);
    EXPECT_EQ(label.color, Color::Red());  // a first key at time 0 applies at once
    EXPECT_FLOAT_EQ(walk.Duration(), 2.0f);
    world.Step(10);  // 0.5 s: halfway to green, linearly
    EXPECT_TRUE(Near(label.color, Color::LerpUnclamped(Color::Red(), Color::Green(), 0.5f)));
    world.Step(10);
    EXPECT_TRUE(Near(label.color, Color::Green()));
    // Twenty steps would reach exactly 2 s. The extra one keeps rounding in the summed time from
    // leaving the walk unfinished.
    world.Step(21);
    EXPECT_TRUE(Near(label.color, Color::Blue()));
    EXPECT_FALSE(walk.IsActive());

    // Aimed at the text.
    engine::Sequence again = ColorExtensions::DOGradientColor(&label, gradient, 2.0f);
    // The whole sequence counts as one tween, and the finished first walk is not counted.
    EXPECT_EQ(engine::TweenManager::Current().Kill(&label), 1);
    EXPECT_FALSE(again.IsActive());
}

TEST(ColorExtensions, LateFirstKeyAndTheLastKeyTakeTheirShares) {
    engine::testing::TestWorld world(0.05);
    Label label;
    // Keys at 0.25 and 0.5 of a 2 s walk: 0.5 s to red, then the rest (1.5 s) to blue.
    const Gradient gradient{{{Color::Red(), 0.25f}, {Color::Blue(), 0.5f}}};
    engine::Sequence walk = ColorExtensions::DOGradientColor(&label, gradient, 2.0f);
    // The first key comes late, so the label keeps its own colour at the start and fades from it
    // to red.
    EXPECT_EQ(label.color, Color::White());
    EXPECT_FLOAT_EQ(walk.Duration(), 2.0f);
    world.Step(10);
    EXPECT_TRUE(Near(label.color, Color::Red()));
    world.Step(15);  // 1.25 s: halfway through the last 1.5 s
    // Had the last key's own time been used, blue would be reached at 1 s and this sample would
    // already be fully blue.
    EXPECT_TRUE(Near(label.color, Color::LerpUnclamped(Color::Red(), Color::Blue(), 0.5f)));
}

}  // namespace
