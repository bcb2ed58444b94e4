/*
 * Tests the stat object on its own, without a world or a player. Its setters follow two different
 * orders: capacity, speed and mouth size raise their event before storing, calories store first.
 * Handlers that read the stat back therefore see the old value in one case and the new one in the
 * other, and the tests record that reading.
 */
#include "game/character/CharacterStat.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Protokit::Game::Scripts::Data::CharacterStat;

// The third field is the getter's result read inside the handler, which reveals whether the value
// was stored before or after the event.
struct Change {
    float oldValue;
    float newValue;
    float seenDuringEvent;
};

TEST(CharacterStatTest, StartsAtTheStartingAttributes) {
    CharacterStat stat;
    EXPECT_FLOAT_EQ(stat.Capacity(), 20);
    EXPECT_FLOAT_EQ(stat.Speed(), 12);
    EXPECT_FLOAT_EQ(stat.MouthSize(), 5);
    EXPECT_FLOAT_EQ(stat.Calorie(), 0);
    EXPECT_FLOAT_EQ(stat.Speed01(), 0.12f);
    EXPECT_FLOAT_EQ(stat.Capacity01(), 0.2f);
    EXPECT_FLOAT_EQ(stat.MouthSize01(), 0.05f);
    // Fill is measured against the capacity, 30 / 20 = 1.5, while the other fractions are measured
    // against 100, as in 12 / 100 = 0.12.
    stat.SetCalorie(30);
    EXPECT_FLOAT_EQ(stat.Calorie01(), 1.5f) << "the fill may exceed the capacity";
}

// Capacity, speed and mouth size: clamped, raised with (old, new) before the store, only for
// changes above 0.1.
TEST(CharacterStatTest, AttributeSettersClampAndRaiseBeforeStoring) {
    struct Case {
        float from, to;
        bool raised;
        float stored;
    };
    // A step of 0.05 is stored silently. Going from 100 to 120 is clamped first, leaves no
    // difference and raises nothing.
    const Case cases[] = {
        {12, 12.05f, false, 12.05f}, {12, 150, true, 100},   {12, -3, true, 0},
        {12, 13, true, 13},          {100, 120, false, 100},
    };
    using Setter = void (CharacterStat::*)(float);
    using Getter = float (CharacterStat::*)() const;
    // Member pointers let the same cases run over all three attributes.
    struct Attribute {
        Setter set;
        Getter get;
        engine::Event<float, float> CharacterStat::*changed;
    };
    const Attribute attributes[] = {
        {&CharacterStat::SetSpeed, &CharacterStat::Speed, &CharacterStat::SpeedChanged},
        {&CharacterStat::SetCapacity, &CharacterStat::Capacity, &CharacterStat::CapacityChanged},
        {&CharacterStat::SetMouthSize, &CharacterStat::MouthSize, &CharacterStat::MouthSizeChanged},
    };
    for (const Attribute& attribute : attributes) {
        for (const Case& c : cases) {
            CharacterStat stat;
            (stat.*attribute.set)(c.from);
            // Listening starts after the start value is set, so that first change is not recorded.
            std::vector<Change> changes;
            (stat.*attribute.changed).Add([&](float o, float n) {
                changes.push_back({o, n, (stat.*attribute.get)()});
            });
            (stat.*attribute.set)(c.to);
            EXPECT_FLOAT_EQ((stat.*attribute.get)(), c.stored) << c.from << " -> " << c.to;
            ASSERT_EQ(changes.size(), c.raised ? 1u : 0u) << c.from << " -> " << c.to;
            if (c.raised) {
                EXPECT_FLOAT_EQ(changes[0].oldValue, c.from);
                EXPECT_FLOAT_EQ(changes[0].newValue, c.stored);
                EXPECT_FLOAT_EQ(changes[0].seenDuringEvent, c.from) << "handlers still see the old value";
            }
        }
    }
}

TEST(CharacterStatTest, CalorieStoresFirstAndRaisesTheNewValueTwice) {
    CharacterStat stat;
    std::vector<Change> changes;
    stat.CalorieChanged.Add([&](float o, float n) { changes.push_back({o, n, stat.Calorie()}); });
    stat.SetCalorie(24);  // above the capacity of 20: kept, only the attribute range clamps
    stat.SetCalorie(24.05f);
    stat.SetCalorie(500);
    // Three calls give two events because 24 to 24.05 stays under the threshold.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_FLOAT_EQ(changes[0].oldValue, 24);
    EXPECT_FLOAT_EQ(changes[0].newValue, 24);
    EXPECT_FLOAT_EQ(changes[0].seenDuringEvent, 24);
    EXPECT_FLOAT_EQ(changes[1].newValue, 100);
    EXPECT_FLOAT_EQ(stat.Calorie(), 100);
}

}  // namespace
