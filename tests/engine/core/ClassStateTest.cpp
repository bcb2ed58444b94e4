/*
 * Checks that ClassState::ResetAll runs each registered reset once per call, whether registered at
 * static initialisation or later, and that registering a function again adds nothing.
 */
#include "engine/core/ClassState.h"

#include <gtest/gtest.h>

namespace {

int staticResets = 0;
int laterResets = 0;
void ResetStatic() {
    ++staticResets;
}
void ResetLater() {
    ++laterResets;
}
// As a class's source file registers its reset.
const engine::ClassState::Registration registration{&ResetStatic};

TEST(ClassStateTest, ResetAllRunsEveryRegisteredResetOnce) {
    staticResets = laterResets = 0;
    // ResetStatic is already in this count, so of the three calls below just the first one for
    // ResetLater raises it.
    const std::size_t before = engine::ClassState::Count();
    engine::ClassState::Register(&ResetLater);
    engine::ClassState::Register(&ResetLater);
    engine::ClassState::Register(&ResetStatic);
    EXPECT_EQ(engine::ClassState::Count(), before + 1) << "a reset registered twice is one";
    engine::ClassState::ResetAll();
    EXPECT_EQ(staticResets, 1) << "registered at static initialisation";
    EXPECT_EQ(laterResets, 1);
    engine::ClassState::ResetAll();
    EXPECT_EQ(staticResets, 2);
}

}  // namespace
