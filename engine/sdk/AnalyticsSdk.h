#pragma once
// The two analytics SDKs the game reports to: the GameAnalytics service (design events named by a
// hierarchical identifier, parts separated by ":") and the engine's own analytics service (custom
// events with a name and a dictionary of parameters). On desktop both journal every call instead of
// sending it; tests install recording fakes.

#include <memory>
#include <optional>
#include <string>

#include "engine/json/Json.h"
#include "engine/sdk/SdkJournal.h"
#include "engine/sdk/SdkSettings.h"

namespace engine::sdk {

class GameAnalyticsSdk {
public:
    virtual ~GameAnalyticsSdk() = default;

    // The user identifier the service files this player's events under.
    virtual void SetCustomId(const std::string& customId) = 0;
    virtual void Initialize() = 0;
    virtual bool IsInitialized() const = 0;
    // A design event: `eventId` is the hierarchy "a:b:c", `value` an optional amount.
    virtual void NewDesignEvent(const std::string& eventId, std::optional<float> value = std::nullopt) = 0;

    // The SDK in use: the desktop journal unless one was installed.
    static GameAnalyticsSdk& Current();
    // Installs an SDK (a fake in tests, a phone backend); null restores the default.
    static void Use(std::shared_ptr<GameAnalyticsSdk> sdk);
};

class EngineAnalyticsSdk {
public:
    virtual ~EngineAnalyticsSdk() = default;

    // Whether the service is switched on for this build; a disabled service takes no events.
    virtual bool IsEnabled() const = 0;
    // A custom event; `parameters` is a JSON object or none.
    virtual void CustomEvent(const std::string& eventName, const std::optional<Json>& parameters) = 0;
    // The service's name as shown to developers.
    virtual std::string DisplayName() const = 0;

    static EngineAnalyticsSdk& Current();
    static void Use(std::shared_ptr<EngineAnalyticsSdk> sdk);
};

// Desktop: keeps the identifier and initialisation state, journals every call.
class DesktopGameAnalyticsSdk : public GameAnalyticsSdk {
public:
    static constexpr const char* JournalName = "GameAnalytics";

    DesktopGameAnalyticsSdk(SdkSettings settings, std::shared_ptr<SdkJournal> journal);

    void SetCustomId(const std::string& customId) override;
    void Initialize() override;
    bool IsInitialized() const override { return _initialized; }
    void NewDesignEvent(const std::string& eventId, std::optional<float> value) override;

private:
    SdkSettings _settings;
    std::shared_ptr<SdkJournal> _journal;
    std::string _customId;
    bool _initialized = false;
};

// Desktop: enabled as the settings say; journals every event it is given.
class DesktopEngineAnalyticsSdk : public EngineAnalyticsSdk {
public:
    static constexpr const char* JournalName = "EngineAnalytics";

    DesktopEngineAnalyticsSdk(SdkSettings settings, std::shared_ptr<SdkJournal> journal);

    bool IsEnabled() const override { return _settings.engineAnalyticsEnabled; }
    void CustomEvent(const std::string& eventName, const std::optional<Json>& parameters) override;
    std::string DisplayName() const override { return "Engine Analytics"; }

private:
    SdkSettings _settings;
    std::shared_ptr<SdkJournal> _journal;
};

}  // namespace engine::sdk
