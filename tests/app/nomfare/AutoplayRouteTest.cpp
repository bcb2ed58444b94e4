#include <gtest/gtest.h>

#include "app/nomfare/AutoplayBot.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/testing/TestWorld.h"

namespace {

// One wall block 1 m wide and 6 m long (x -5.5..-4.5, z -1..5); with the bot's 1.3 m of room its
// corners to steer for are at x -6.8 / -3.2 and z -2.3 / 6.3.
class AutoplayRouteTest : public ::testing::Test {
protected:
    AutoplayRouteTest() : world(0.02) {
        auto* wall = world.Create("WestBlock");
        wall->GetTransform()->SetPosition({-5, 0.5f, 2});
        wall->AddComponent<engine::BoxCollider>()->SetSize({1, 1, 6});
        wall->SetLayer(engine::LayerMask::NameToLayer("Wall"));
    }
    static glm::vec2 Route(glm::vec2 from, glm::vec2 to) {
        const glm::vec3 way = nomfare::AutoplayBot::RouteAroundWalls({from.x, 0, from.y}, {to.x, 0, to.y});
        return {way.x, way.z};
    }
    engine::testing::TestWorld world;
};

TEST_F(AutoplayRouteTest, SteersStraightOrForTheCornerThatStartsTheShortestWayRound) {
    struct Case {
        const char* what;
        glm::vec2 from, to, expected;
    };
    const Case cases[] = {
        {"nothing in the way", {0, -5}, {0, 5}, {0, 5}},
        {"past the near end, goal in sight of that corner", {-1, 2}, {-7, -3}, {-3.2f, -2.3f}},
        // Standing at the near corner of the wrong side: the goal is out of sight from it, so the
        // way goes on to the corner across the wall's end rather than staying where it is.
        {"at the near corner, goal behind the wall", {-3.6f, -2.3f}, {-7, 4}, {-6.8f, -2.3f}},
        {"round the far end", {-3, 4}, {-8, 4.5f}, {-3.2f, 6.3f}},
    };
    for (const Case& c : cases) {
        const glm::vec2 way = Route(c.from, c.to);
        EXPECT_NEAR(way.x, c.expected.x, 0.05f) << c.what;
        EXPECT_NEAR(way.y, c.expected.y, 0.05f) << c.what;
    }
}

}  // namespace
