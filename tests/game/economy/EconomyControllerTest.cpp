/*
 * Pins down the upgrade price rule: 30 up to level 1, then a fifth more for each further level,
 * computed in single precision. The tests compare truncated prices with a table, raw prices with a
 * step-by-step calculation, and very high levels with infinity.
 */
#include "game/economy/EconomyController.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/testing/TestWorld.h"

namespace {

using Game::Scripts::Economy::EconomyController;

class EconomyControllerTest : public ::testing::Test {
protected:
    void SetUp() override { world.Create("Economy")->AddComponent<EconomyController>(); }
    engine::testing::TestWorld world;
};

TEST_F(EconomyControllerTest, PricesFollowTheTableWhenTruncated) {
    // Index 0 is level 1. Level 4 is 43.2 + 8.64 = 51.84, which reads as 51.
    const std::vector<int> table = {30,  36,  43,  51,  62,  74,  89,  107, 128, 154,
                                    185, 222, 267, 320, 385, 462, 554, 665, 798, 958};
    EconomyController* economy = EconomyController::Instance();
    ASSERT_NE(economy, nullptr);
    for (int level = 1; level <= 20; ++level)
        EXPECT_EQ(static_cast<int>(economy->GetUpgradePrice(level)), table[level - 1]) << "level " << level;

    // Each price is truncated before it is added, and level 1 is left out: 36 + 43 + 51 gives 130,
    // not 131.04.
    int total = 0;
    for (int level = 2; level <= 20; ++level)
        total += static_cast<int>(economy->GetUpgradePrice(level));
    EXPECT_EQ(total, 5560);
}

TEST_F(EconomyControllerTest, EachPriceIsTheFloatResultOfTheRuleInOrder) {
    EconomyController* economy = EconomyController::Instance();
    EXPECT_EQ(economy->GetUpgradePrice(0), 30.0f);
    EXPECT_EQ(economy->GetUpgradePrice(1), 30.0f);
    EXPECT_EQ(economy->GetUpgradePrice(-4), 30.0f);
    EXPECT_EQ(economy->GetUpgradePrice(3), 43.2f);
    // Every step is exactly p + p * 0.2 in single precision, each operation rounded on its own.
    volatile float p = 30.0f;
    for (int level = 2; level <= 25; ++level) {
        // Volatile forces each result to be stored as a float, which keeps extra precision or a
        // fused multiply-add out of the expected value.
        volatile float increase = p * 0.2f;
        p = p + increase;
        EXPECT_EQ(economy->GetUpgradePrice(level), p) << "level " << level;
    }
}

TEST_F(EconomyControllerTest, HugeLevelsEndAtInfinityInsteadOfRecursingForEver) {
    EconomyController* economy = EconomyController::Instance();
    // Growing by a fifth, the price passes the float range after roughly 470 levels and stays
    // infinite.
    EXPECT_TRUE(std::isinf(economy->GetUpgradePrice(1'000'000)));
    EXPECT_TRUE(std::isinf(economy->GetUpgradePrice(2'147'483'647)));
}

}  // namespace
