/*
 * Turns a static Report call into one call per listening connector and sends the one-time
 * milestones. Awake builds the connectors, which subscribe to the set-up event as they are
 * constructed, so Initialize must come after that: its raise is what makes them listen to
 * ReportSent. The first-level milestone is remembered in the device settings and so survives
 * restarts.
 */
#include "analytics/TavAnalyticsController.h"

#include "analytics/GmClient.h"
#include "analytics/TavEngineAnalyticsConnector.h"
#include "analytics/TavGameAnalyticsConnector.h"
#include "engine/core/ClassState.h"
#include "engine/core/GameObject.h"
#include "engine/storage/DeviceSettings.h"

namespace TavloAnalytics {

TavloLog::TavLog& TavAnalyticsController::_log() {
    static TavloLog::TavLog log("TavAnalyticsController", TavloLog::DebugLevels::Debug);
    return log;
}

void TavAnalyticsController::Report(const std::string& eventName, std::optional<float> valueToSum,
                                    const Parameters& parameters) {
    ReportSent.Raise(eventName, valueToSum, parameters);
}

void TavAnalyticsController::ReportFirstLevelCompleted() {
    if (_firstLevelCompleted())
        return;
    // Stored before the event goes out, so a handler that calls this method again finds the flag
    // set and returns.
    _setFirstLevelCompleted(true);
    Report("FirstLevelCompleted");
}

void TavAnalyticsController::Reset() {
    ReportSent.Clear();
    AnalyticsControllerInitialized.Clear();
}

void TavAnalyticsController::Awake() {
    engine::GameObject::DontDestroyOnLoad(GetGameObject());
    // Registration order is initialisation order: each constructor subscribes to the set-up event.
    _tavloAnalyticsConnectors.emplace(SupportedAnalyticsTools::EngineAnalytics,
                                      std::make_unique<TavEngineAnalyticsConnector>());
    // The map is sorted by key, so walking it gives GameAnalytics (0) before EngineAnalytics (1),
    // unlike the order of set-up.
    _tavloAnalyticsConnectors.emplace(SupportedAnalyticsTools::GameAnalytics,
                                      std::make_unique<TavGameAnalyticsConnector>());
    Initialize();
}

void TavAnalyticsController::OnDestroy() {
    // Destroying the connectors removes their handlers from the static events, which outlive this
    // controller.
    _tavloAnalyticsConnectors.clear();
}

void TavAnalyticsController::Initialize() {
    _log().Debug("Initializing the controller.");
    CarryOverOlderFirstLevelCompletedKey();
    GmClient::Current().DoAfterInitialized([] {
        if (GmClient::Current().IsFirstSession())
            Report("FirstOpen");
    });
    AnalyticsControllerInitialized.Raise();
}

void TavAnalyticsController::CarryOverOlderFirstLevelCompletedKey() {
    // Only the key's presence counts, not its value, and the key is kept, so later starts write
    // the same 1 again.
    if (!engine::DeviceSettings::HasKey(OlderFirstLevelCompletedKey))
        return;
    _log().Debug("Replacing facebook level completed key.");
    _setFirstLevelCompleted(true);
}

bool TavAnalyticsController::_firstLevelCompleted() {
    return engine::DeviceSettings::GetInt(_firstLevelCompletedKey, 0) == 1;
}

void TavAnalyticsController::_setFirstLevelCompleted(bool value) {
    engine::DeviceSettings::SetInt(_firstLevelCompletedKey, value ? 1 : 0);
}

}  // namespace TavloAnalytics

namespace {
// Reset with every other class's class-level state by engine::ClassState::ResetAll().
const engine::ClassState::Registration analyticsControllerClassState{
    &TavloAnalytics::TavAnalyticsController::Reset};
}  // namespace
