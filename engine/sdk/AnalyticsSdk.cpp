/*
 * Holds one replaceable instance for each of two analytics interfaces and supplies desktop
 * versions that write calls to a journal instead of sending them. Current creates the desktop
 * version when its slot is empty, and Use fills or empties the slot.
 */
#include "engine/sdk/AnalyticsSdk.h"

#include "engine/log/Log.h"

namespace engine::sdk {
namespace {

std::shared_ptr<GameAnalyticsSdk>& GameAnalyticsSlot() {
    static std::shared_ptr<GameAnalyticsSdk> sdk;
    return sdk;
}

std::shared_ptr<EngineAnalyticsSdk>& EngineAnalyticsSlot() {
    static std::shared_ptr<EngineAnalyticsSdk> sdk;
    return sdk;
}

}  // namespace

GameAnalyticsSdk& GameAnalyticsSdk::Current() {
    auto& slot = GameAnalyticsSlot();
    // The settings are taken by value at this moment, so the instance keeps them until it is
    // replaced. After Use with null, the next call builds a new one, with no custom id and not
    // initialised.
    if (!slot)
        slot = std::make_shared<DesktopGameAnalyticsSdk>(SdkSettings::Current(), SdkJournal::Shared());
    return *slot;
}

void GameAnalyticsSdk::Use(std::shared_ptr<GameAnalyticsSdk> sdk) {
    GameAnalyticsSlot() = std::move(sdk);
}

EngineAnalyticsSdk& EngineAnalyticsSdk::Current() {
    auto& slot = EngineAnalyticsSlot();
    if (!slot)
        slot = std::make_shared<DesktopEngineAnalyticsSdk>(SdkSettings::Current(), SdkJournal::Shared());
    return *slot;
}

void EngineAnalyticsSdk::Use(std::shared_ptr<EngineAnalyticsSdk> sdk) {
    EngineAnalyticsSlot() = std::move(sdk);
}

DesktopGameAnalyticsSdk::DesktopGameAnalyticsSdk(SdkSettings settings, std::shared_ptr<SdkJournal> journal)
    : _settings(std::move(settings)), _journal(std::move(journal)) {}

// Has to precede Initialize for the id to appear in that journal entry.
void DesktopGameAnalyticsSdk::SetCustomId(const std::string& customId) {
    _customId = customId;
    _journal->Write(JournalName, "SetCustomId", Json{{"customId", customId}});
}

void DesktopGameAnalyticsSdk::Initialize() {
    _initialized = true;
    _journal->Write(JournalName, "Initialize",
                    Json{{"gameKey", _settings.gameAnalyticsGameKey},
                         {"secretKey", SdkJournal::MaskSecret(_settings.gameAnalyticsSecretKey)},
                         {"customId", _customId}});
}

void DesktopGameAnalyticsSdk::NewDesignEvent(const std::string& eventId, std::optional<float> value) {
    Json args{{"eventId", eventId}};
    // A missing value is written as null, which keeps it distinct from a real 0.
    args["value"] = value ? Json(*value) : Json(nullptr);
    // The service drops events sent before initialisation; the journal says so.
    args["initialized"] = _initialized;
    _journal->Write(JournalName, "NewDesignEvent", args);
}

DesktopEngineAnalyticsSdk::DesktopEngineAnalyticsSdk(SdkSettings settings,
                                                     std::shared_ptr<SdkJournal> journal)
    : _settings(std::move(settings)), _journal(std::move(journal)) {}

// The event is journalled even when engine analytics is disabled; the enabled field records the
// setting. Absent parameters become null, unlike an empty object passed by the caller.
void DesktopEngineAnalyticsSdk::CustomEvent(const std::string& eventName,
                                            const std::optional<Json>& parameters) {
    Json args{{"eventName", eventName}};
    args["parameters"] = parameters ? *parameters : Json(nullptr);
    args["enabled"] = _settings.engineAnalyticsEnabled;
    _journal->Write(JournalName, "CustomEvent", args);
}

}  // namespace engine::sdk
