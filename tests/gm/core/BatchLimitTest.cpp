#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gm/core/BatchLimit.h"

namespace TavloGM {
namespace {

using Keys = std::vector<std::string>;

TEST(BatchLimitTest, RejectionsHalveTheRequestDownToOneAndALoneRefusedKeyIsHeldBack) {
    BatchLimit batches;
    const Keys queued{"a", "b", "c", "d", "e"};
    EXPECT_EQ(batches.Pick(queued), queued);

    // Each rejection of a larger request makes the next one strictly smaller.
    EXPECT_EQ(batches.Rejected(queued), "");
    EXPECT_EQ(batches.Pick(queued), (Keys{"a", "b", "c"}));
    EXPECT_EQ(batches.Rejected({"a", "b", "c"}), "");
    EXPECT_EQ(batches.Pick(queued), (Keys{"a", "b"}));
    EXPECT_EQ(batches.Rejected({"a", "b"}), "");
    EXPECT_EQ(batches.Pick(queued), (Keys{"a"}));
    // A request of a larger size than the limit cannot raise it again.
    EXPECT_EQ(batches.Rejected(queued), "");
    EXPECT_EQ(batches.Limit(), 1u);

    EXPECT_EQ(batches.Rejected({"a"}), "a");
    EXPECT_TRUE(batches.IsHeld("a"));
    EXPECT_EQ(batches.Pick(queued), (Keys{"b"}));
    EXPECT_TRUE(batches.AnySendable(queued));
    EXPECT_FALSE(batches.AnySendable({"a"}));
    EXPECT_TRUE(batches.Pick({"a"}).empty());
    EXPECT_EQ(batches.Rejected({}), "");
}

}  // namespace
}  // namespace TavloGM
