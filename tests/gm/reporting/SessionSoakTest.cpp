// A long simulated play session against the local service with random pauses, focus changes,
// service faults and one kill of the process: every active second must reach the service exactly
// once and no accepted key may be confirmed twice.

#include <atomic>
#include <cmath>
#include <iostream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "gm/reporting/TavGmReporting.h"
#include "gm/reporting/TavGmSessionReporting.h"
#include "tests/gm/GmTestFixture.h"
#include "tests/gm/InstantNetwork.h"

namespace TavloGM {
namespace {

using gmtest::GmTest;

constexpr std::int64_t kServiceStart = engine::testing::TestWorld::kEpochSeconds + 3600;

class SessionSoakTest : public GmTest {
protected:
    void StartRun() {
        world->SetFrameSeconds(0.1);
        CreateController(Deployment());
        ASSERT_TRUE(Pump([this] {
            Tick();
            return TavGm::IsInitialized() && TavGmControllerBase::IsInitialized();
        }));
    }

    // The service's clock follows the simulated time of every run so far.
    void Tick() {
        serviceNow =
            kServiceStart + static_cast<std::int64_t>(earlierRuns + engine::Time::RealtimeSinceStartup());
    }

    // Frames for `seconds`; the seconds count as play time when `active`.
    void Run(double seconds, bool active) {
        const double start = engine::Time::RealtimeSinceStartup();
        const double until = start + seconds;
        ASSERT_TRUE(gmtest::StepWithInstantNetwork(
            *world,
            [&] {
                Tick();
                return engine::Time::RealtimeSinceStartup() >= until;
            },
            std::chrono::seconds(120)));
        if (active)
            expectedSeconds += engine::Time::RealtimeSinceStartup() - start;
    }

    TavGmSessionReporting& Sessions() { return TavGm::Reporting()->SessionReporting(); }

    void SetRandomFault(std::mt19937& random, bool allowTimeout) {
        service->Faults().ClearAll();
        std::uniform_int_distribution<int> pick(0, allowTimeout ? 5 : 4);
        gmservice::Fault fault;
        switch (pick(random)) {
            case 0:
            case 1:
                return;  // healthy
            case 2:
                fault.kind = gmservice::FaultKind::Status;
                fault.status = 500;
                break;
            case 3:
                fault.kind = gmservice::FaultKind::Drop;
                break;
            case 4:
                // A garbled answer from a service that did store the request.
                fault.kind = gmservice::FaultKind::Truncated;
                break;
            case 5:
                // Stored, but answered after the client has given up.
                fault.delayMs = 10500;
                fault.count = 1;
                ++timeouts;
                service->Faults().Set("updateSessionData", fault);
                return;
        }
        service->Faults().Set("updateSessionData", fault);
        if (fault.kind != gmservice::FaultKind::Truncated)
            service->Faults().Set("updateSessionDataSuccess", fault);
    }

    std::atomic<std::int64_t> serviceNow{kServiceStart};
    double earlierRuns = 0;
    double expectedSeconds = 0;
    int timeouts = 0;
};

TEST_F(SessionSoakTest, ThirtyMinutesOfPausesFocusChangesFaultsAndAKillLoseAndDoubleNothing) {
    gmservice::ServiceOptions options;
    options.now = [this] { return serviceNow.load(); };
    StartService(options);
    StartRun();

    std::mt19937 random(20270101);
    std::uniform_real_distribution<double> activeFor(1.0, 70.0);
    std::uniform_real_distribution<double> awayFor(0.5, 25.0);
    std::uniform_int_distribution<int> coin(0, 2);
    const double killAt = 900.0 + std::uniform_real_distribution<double>(0.0, 300.0)(random);
    bool killed = false;
    double played = 0;
    while (played < 1800.0) {
        SetRandomFault(random, timeouts == 0 && played > 300.0);
        const double active = activeFor(random);
        Run(active, true);
        played += active;
        if (!killed && played >= killAt) {
            // The process dies: what the stopwatch held was never stored.
            expectedSeconds -= Sessions().SessionStopwatch().ElapsedSeconds();
            earlierRuns += engine::Time::RealtimeSinceStartup();
            killed = true;
            Restart();
            StartRun();
            continue;
        }
        const double away = awayFor(random);
        switch (coin(random)) {
            case 0:
                world->GetWorld().SendApplicationPause(true);
                Run(away, false);
                world->GetWorld().SendApplicationPause(false);
                break;
            case 1:
                world->GetWorld().SendApplicationFocus(false);
                Run(away, false);
                world->GetWorld().SendApplicationFocus(true);
                break;
            default:
                world->GetWorld().SendApplicationFocus(false);
                world->GetWorld().SendApplicationPause(true);
                Run(away, false);
                world->GetWorld().SendApplicationPause(false);
                world->GetWorld().SendApplicationFocus(true);
                break;
        }
    }
    ASSERT_TRUE(killed);
    // The player leaves; the service recovers and the client catches up.
    world->GetWorld().SendApplicationPause(true);
    service->Faults().ClearAll();
    Run(60.0, false);
    ASSERT_TRUE(Pump([&] {
        Tick();
        return Sessions().SentSessionData() == "{}" && Sessions().UpdatedSessionDataKeyString().empty() &&
               !Sessions().IsSessionDataUpdateInProgress() && NoRequestInFlight();
    }));

    const auto sessions = service->Sessions().Sessions();
    std::int64_t total = 0;
    int repeats = 0;
    for (const auto& session : sessions) {
        total += session.duration;
        repeats += session.timesReceived > 1 ? 1 : 0;
        EXPECT_EQ(session.confirmations, 1) << session.key;
    }
    EXPECT_EQ(Sessions().Duration(), 0);
    // Each slice rounds its seconds once, to the nearest second: the errors are independent and
    // small, while a lost or doubled slice is worth whole seconds.
    const double tolerance = 3.0 * std::sqrt(static_cast<double>(sessions.size()) / 12.0) + 1.0;
    EXPECT_NEAR(static_cast<double>(total), expectedSeconds, tolerance)
        << sessions.size() << " slices, " << repeats << " sent more than once, " << timeouts << " timeouts";
    EXPECT_GT(sessions.size(), 40u);
    EXPECT_GT(repeats + timeouts, 0);
    std::cout << "[ soak ] " << sessions.size() << " slices, " << total << " s accepted, " << expectedSeconds
              << " s active (tolerance " << tolerance << "), " << repeats
              << " slices received more than once, " << service->RequestCount("updateSessionData")
              << " session requests\n";
}

}  // namespace
}  // namespace TavloGM
