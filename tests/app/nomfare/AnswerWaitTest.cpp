#include "app/nomfare/AnswerWait.h"

#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/testing/TestWorld.h"
#include "gm/core/TavGmNetwork.h"
#include "tests/engine/net/TestPeer.h"

namespace {

using TavloGM::TavGmNetwork;

class AnswerWaitTest : public ::testing::Test {
protected:
    std::shared_ptr<TavGmNetwork::Pending> Post(const std::string& path) {
        return network.Post("http://127.0.0.1:" + std::to_string(peer.Port()) + path, {{"field", "value"}},
                            {});
    }

    engine::net::testing::TestPeer peer;
    // Before the world, so they outlive it.
    nomfare::AnswerWait patient{std::chrono::seconds(60)};
    nomfare::AnswerWait brief{std::chrono::milliseconds(50)};
    engine::testing::TestWorld world;
    TavGmNetwork& network = world.GetWorld().Service<TavGmNetwork>();
};

// However long the service takes (within the bound), its answer is in by the frame after the
// post: on simulated time an answer takes no game time.
TEST_F(AnswerWaitTest, TheNextFrameHasTheAnswer) {
    ASSERT_TRUE(peer.Listening());
    world.GetWorld().AddSystem(&patient);
    for (int request = 0; request < 3; ++request) {
        SCOPED_TRACE(request);
        auto pending = Post("/echo");
        world.Step();
        ASSERT_TRUE(pending->Done());
        EXPECT_EQ(pending->response.body, "echo:field=value");
        EXPECT_EQ(network.InFlight(), 0u);
    }
}

// A service that keeps its answer costs a frame no more than the bound; the answer comes in a
// later frame once it is sent.
TEST_F(AnswerWaitTest, ASlowServiceHoldsAFrameOnlyForTheBound) {
    ASSERT_TRUE(peer.Listening());
    world.GetWorld().AddSystem(&brief);
    auto pending = Post("/slow");
    world.Step(2);
    EXPECT_FALSE(pending->Done()) << "the service holds the answer until released";
    peer.Release();
    world.GetWorld().RemoveSystem(&brief);
    world.GetWorld().AddSystem(&patient);
    world.Step();
    EXPECT_TRUE(pending->Done());
    EXPECT_EQ(pending->response.body, "late");
}

}  // namespace
