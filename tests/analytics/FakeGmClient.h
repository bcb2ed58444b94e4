/*
 * Stands in for the game-management client and lets a test decide when each step happens. Both
 * gates work through the same pair of helpers: Gate runs an action at once or holds it, and Open
 * releases what was held. The gates are independent, each with its own flag and waiting list, so a
 * test can open them in either order or leave one closed.
 */
#pragma once
// A game-management client for tests: its two gates open when the test says so, its values are
// plain fields, and the attribution requests and stored conversion data are recorded.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analytics/GmClient.h"
#include "engine/event/Event.h"

namespace TavloAnalytics::testing {

class FakeGmClient : public GmClient {
public:
    bool IsInitialized() const override { return _initialized; }
    void DoAfterInitialized(Action action) override { Gate(_initialized, _onInitialized, std::move(action)); }
    // Reads 0 until the client gate opens, then the playerId field (4242 unless the test changes
    // it). The other plain values can be read whether or not the gate is open.
    std::int64_t PlayerId() const override { return _initialized ? playerId : 0; }
    bool IsFirstSession() const override { return isFirstSession; }
    std::string GetNonEmptyRefSource() const override { return refSource.empty() ? "Organic" : refSource; }
    std::int32_t AbTestId() const override { return abTestId; }
    std::int32_t AbTestGroup() const override { return abTestGroup; }
    std::string SavedDeviceId() const override { return savedDeviceId; }
    void SetConversionData(const std::string& data) override { conversionData = data; }
    bool IsAttributionUpdated() const override { return isAttributionUpdated; }
    // Only counts the call; isAttributionUpdated stays as it was until the test sets it.
    void UpdatePlayerAttribution() override { ++attributionRequests; }
    void DoAfterControllerInitialized(Action action) override {
        Gate(_controllerInitialized, _onControllerInitialized, std::move(action));
    }
    bool IsAuthorizationNeeded() override { return authorizationNeeded; }
    IDFAAuthorizationStatus AuthorizationStatus() const override { return status; }
    engine::EventToken AddAuthorizationStatusChanged(StatusHandler handler) override {
        return statusChanged.Add(std::move(handler));
    }
    void RemoveAuthorizationStatusChanged(engine::EventToken token) override { statusChanged.Remove(token); }

    // The service answered: the client gate opens and the held actions run in order.
    void CompleteInitialization() { Open(_initialized, _onInitialized); }
    // The game's readiness gate opens.
    void OpenControllerGate() { Open(_controllerInitialized, _onControllerInitialized); }
    // The user answered the system prompt.
    void Answer(IDFAAuthorizationStatus answer) {
        // Stored before the event is raised, so a handler that asks AuthorizationStatus() already
        // gets the new answer.
        status = answer;
        statusChanged.Raise(answer);
    }

    std::int64_t playerId = 4242;
    bool isFirstSession = false;
    std::string refSource;
    std::int32_t abTestId = 0;
    std::int32_t abTestGroup = 0;
    std::string savedDeviceId;
    // Holds no value until SetConversionData is called, which tells "never called" apart from
    // "called with an empty string". A later call overwrites the earlier data.
    std::optional<std::string> conversionData;
    bool isAttributionUpdated = false;
    int attributionRequests = 0;
    bool authorizationNeeded = false;
    IDFAAuthorizationStatus status = IDFAAuthorizationStatus::NotNecessary;
    engine::Event<IDFAAuthorizationStatus> statusChanged;

private:
    static void Gate(bool open, std::vector<Action>& waiting, Action action) {
        if (open)
            action();
        else
            waiting.push_back(std::move(action));
    }
    static void Open(bool& open, std::vector<Action>& waiting) {
        // Set before the held actions run, so an action that registers another on the same gate
        // has it run at once. With A and B held and A registering C, the order is A, C, B.
        open = true;
        // Taking the list out first means each held action runs once: a repeated or nested Open
        // finds nothing waiting.
        auto actions = std::move(waiting);
        waiting.clear();
        for (auto& action : actions)
            action();
    }

    bool _initialized = false;
    bool _controllerInitialized = false;
    std::vector<Action> _onInitialized;
    std::vector<Action> _onControllerInitialized;
};

}  // namespace TavloAnalytics::testing
