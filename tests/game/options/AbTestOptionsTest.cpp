// The A/B test actions against the local game-management service: a confirmed update wipes the
// stored settings and quits; a refused one leaves everything as it was.

#include <string>

#include <gtest/gtest.h>

#include "engine/debug/OptionsContainer.h"
#include "game/options/SROptions.h"
#include "gm/core/TavGm.h"
#include "gm/core/TavGmConfig.h"
#include "tests/gm/GmTestFixture.h"

namespace {

using Game::Options::SROptions;

// Each test starts with a client already initialised against a running local service, so the
// actions have someone to talk to.
class AbTestOptionsTest : public gmtest::GmTest {
protected:
    void SetUp() override {
        GmTest::SetUp();
        SROptions::Reset();
        // The service has to be up before the controller is created, since the controller's client
        // connects to it; the Pump below then waits until that is done.
        StartService();
        CreateController(Deployment());
        ASSERT_TRUE(Pump([] { return TavloGM::TavGm::IsInitialized(); }));
    }
    void TearDown() override {
        SROptions::Reset();
        GmTest::TearDown();
    }
    // Finds an option by its label. An unknown label marks the test as failed and returns the
    // first option, because a reference has to refer to something.
    const engine::debug::OptionDefinition& Option(const std::string& label) {
        for (const auto& option : SROptions::Current()->Options())
            if (option.label == label)
                return option;
        ADD_FAILURE() << "no option " << label;
        return SROptions::Current()->Options().front();
    }
    // Waits until the client has been idle for four checks in a row. A single idle check could
    // fall between two requests; any busy one sets the count back to 0, so idle, idle, busy means
    // starting over.
    void Settle() {
        int quiet = 0;
        ASSERT_TRUE(Pump([&] {
            quiet = NoRequestInFlight() ? quiet + 1 : 0;
            return quiet > 3;
        }));
    }
};

TEST_F(AbTestOptionsTest, PlayerIdShowsTheClientsIdOnceInitialised) {
    EXPECT_EQ(Option("PlayerId").getText(), std::to_string(TavloGM::TavGm::PlayerId()));
    EXPECT_NE(Option("PlayerId").getText(), "Not Initialized yet.");
}

TEST_F(AbTestOptionsTest, UpdateSendsTheEditedPairAndOnSuccessWipesSettingsAndQuits) {
    // Edits change the client's configuration at once; nothing reaches the service until the
    // update action is run.
    ASSERT_TRUE(SROptions::Current()->SetInteger(Option("ABTestId"), 21));
    ASSERT_TRUE(SROptions::Current()->SetInteger(Option("ABTestGroup"), 3));
    EXPECT_EQ(TavloGM::TavGm::Config()->AbTestId(), 21);
    // Confirms the key is there beforehand, or its absence at the end would prove nothing.
    ASSERT_TRUE(engine::DeviceSettings::HasKey("gmDeviceId"));
    Option("Update AbTest").action();
    EXPECT_FALSE(world->GetWorld().QuitRequested());  // waits for the answer
    Settle();
    // Reads the service's own record, which shows that the edited pair arrived and not just that
    // the client believes so.
    const auto player = service->Database().FindPlayer(gmtest::kGameId, TavloGM::TavGm::PlayerId());
    ASSERT_TRUE(player);
    EXPECT_EQ(player->abTestId, 21);
    EXPECT_EQ(player->abTestGroup, 3);
    EXPECT_FALSE(engine::DeviceSettings::HasKey("gmDeviceId"));
    EXPECT_TRUE(world->GetWorld().QuitRequested());
}

TEST_F(AbTestOptionsTest, RefusedClearLeavesSettingsAndKeepsRunning) {
    gmservice::Fault fault;
    fault.kind = gmservice::FaultKind::Status;
    fault.status = 500;
    fault.count = 1;
    // Set before the action, so that its request is answered with status 500, a server error.
    service->Faults().Set("updatePlayerAbTestAttributes", fault);
    Option("Clear AbTest").action();
    Settle();
    // The wipe and the quit both depend on a confirmed answer, so a refusal must cause neither.
    EXPECT_TRUE(engine::DeviceSettings::HasKey("gmDeviceId"));
    EXPECT_FALSE(world->GetWorld().QuitRequested());
    EXPECT_TRUE(LogHas("AB Test update FAILED!"));
}

}  // namespace
