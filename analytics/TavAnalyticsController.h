#pragma once
// The one place game code reports analytics events: each event fans out to every registered
// connector, each of which forwards it to one analytics SDK. The controller also reports the
// installation's first open and first completed level, each once.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "analytics/SupportedAnalyticsTools.h"
#include "analytics/TavAnalyticsConnectorBase.h"
#include "engine/core/Component.h"
#include "engine/event/Event.h"
#include "engine/json/Json.h"
#include "runtime/log/TavLog.h"

namespace TavloAnalytics {

class TavAnalyticsController : public engine::Component {
public:
    using Parameters = TavAnalyticsConnectorBase::Parameters;

    // The fan-out: event name, optional amount, parameters (a JSON object) or none.
    static inline engine::Event<const std::string&, std::optional<float>, const Parameters&> ReportSent;
    // Raised once the controller is set up; connectors start listening on it.
    static inline engine::Event<> AnalyticsControllerInitialized;

    static constexpr std::string_view _menuItemBaseAddress = "TavloGames/Options/Analytics/";
    static constexpr std::string_view _firstLevelCompletedKey = "gmFirstLevelCompleted";
    // The flag earlier versions of the game kept for the same fact.
    static constexpr std::string_view OlderFirstLevelCompletedKey = "facebookFirstLevelCompleted";

    static TavloLog::TavLog& _log();

    // Raises ReportSent; nothing happens when no connector listens.
    static void Report(const std::string& eventName, std::optional<float> valueToSum = std::nullopt,
                       const Parameters& parameters = std::nullopt);
    // Reports "FirstLevelCompleted" unless this installation already has.
    static void ReportFirstLevelCompleted();

    // The registered connectors.
    const std::map<SupportedAnalyticsTools, std::unique_ptr<TavAnalyticsConnectorBase>>& Connectors() const {
        return _tavloAnalyticsConnectors;
    }

    // Forgets every subscriber of the class-level events, for tests that start from a fresh world.
    static void Reset();

    // Creation: survive scene loads, register the connectors, initialise.
    void Awake() override;
    // The connectors stop listening with the controller.
    void OnDestroy() override;

private:
    void Initialize();
    static void CarryOverOlderFirstLevelCompletedKey();
    static bool _firstLevelCompleted();
    static void _setFirstLevelCompleted(bool value);

    std::map<SupportedAnalyticsTools, std::unique_ptr<TavAnalyticsConnectorBase>> _tavloAnalyticsConnectors;
};

}  // namespace TavloAnalytics
