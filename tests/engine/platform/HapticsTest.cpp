#include "engine/platform/Haptics.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/core/ClassState.h"

namespace {

TEST(HapticsTest, VibrationsAreBoundedAndSeenAndADesktopHasNone) {
    std::vector<int> seen;
    engine::Haptics::SetObserver([&](int milliseconds) { seen.push_back(milliseconds); });
    struct Case {
        int asked;
        int expected;  // 0: nothing asked of the platform
    };
    const Case cases[] = {{30, 30}, {1, 1}, {0, 0}, {-5, 0}, {60000, engine::Haptics::kMaxMilliseconds}};
    std::vector<int> expected;
    for (const Case& c : cases) {
        // A desktop computer has nothing to vibrate, so no request reports a vibration.
        EXPECT_FALSE(engine::Haptics::Vibrate(c.asked)) << c.asked;
        if (c.expected > 0)
            expected.push_back(c.expected);
    }
    EXPECT_EQ(seen, expected);

    engine::ClassState::ResetAll();
    engine::Haptics::Vibrate(20);
    EXPECT_EQ(seen, expected) << "the reset drops the observer";
}

}  // namespace
