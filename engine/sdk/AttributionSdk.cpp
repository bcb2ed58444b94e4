/*
 * Stands in for an attribution service on desktop: the SDK calls are written to the journal, and
 * an organic install is reported in place of a real one. InitSdk stores the listener and decides
 * from the developer key whether the SDK counts as initialised; StartSdk depends on both, so it
 * delivers nothing until InitSdk has run. Two values outlast the process in the device settings:
 * the first-launch mark and the attribution id.
 */
#include "engine/sdk/AttributionSdk.h"

#include <chrono>
#include <random>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "engine/core/WallClock.h"
#include "engine/log/Log.h"
#include "engine/storage/DeviceSettings.h"

namespace engine::sdk {
namespace {

std::shared_ptr<AttributionSdk>& Slot() {
    static std::shared_ptr<AttributionSdk> sdk;
    return sdk;
}

}  // namespace

// Keeps "no values" (JSON null) apart from "an empty list" (an empty object). A repeated key keeps
// its last value: a=1 followed by a=2 gives {"a":"2"}.
Json AttributionValuesToJson(const std::optional<AttributionEventValues>& values) {
    if (!values)
        return nullptr;
    Json object = Json::object();
    for (const auto& [key, value] : *values)
        object[key] = value;
    return object;
}

// The default is built on first use with the journal shared at that moment, so a later
// SdkJournal::UseShared does not reach it. After Use(nullptr) the next call builds a new one,
// without the earlier listener or start state.
AttributionSdk& AttributionSdk::Current() {
    auto& slot = Slot();
    if (!slot)
        slot = std::make_shared<DesktopAttributionSdk>(SdkJournal::Shared());
    return *slot;
}

void AttributionSdk::Use(std::shared_ptr<AttributionSdk> sdk) {
    Slot() = std::move(sdk);
}

DesktopAttributionSdk::DesktopAttributionSdk(std::shared_ptr<SdkJournal> journal)
    : _journal(std::move(journal)) {}

void DesktopAttributionSdk::SetIsDebug(bool isDebug) {
    _journal->Write(JournalName, "SetIsDebug", Json{{"isDebug", isDebug}});
}

void DesktopAttributionSdk::StartAdRevenue() {
    _journal->Write(JournalName, "StartAdRevenue");
}

void DesktopAttributionSdk::SetCustomerUserId(const std::string& customerUserId) {
    _journal->Write(JournalName, "SetCustomerUserId", Json{{"customerUserId", customerUserId}});
}

void DesktopAttributionSdk::SetCollectAndroidId(bool collect) {
    _journal->Write(JournalName, "SetCollectAndroidId", Json{{"collect", collect}});
}

void DesktopAttributionSdk::InitSdk(const std::string& devKey, const std::string& appId,
                                    AttributionConversionListener* listener) {
    _listener = listener;
    // Only the key decides; an empty appId is journaled but does not stop initialisation.
    _initialized = !devKey.empty();
    _journal->Write(JournalName, "InitSdk",
                    Json{{"devKey", SdkJournal::MaskSecret(devKey)},
                         {"appId", appId},
                         {"hasConversionListener", listener != nullptr}});
    if (devKey.empty())
        Log::Error("[Attribution] InitSdk: the developer key is empty; the SDK stays uninitialised");
}

void DesktopAttributionSdk::StartSdk() {
    _journal->Write(JournalName, "StartSdk", Json{{"initialized", _initialized}});
    // A call that comes too early, or has no listener, leaves _started false, so a later StartSdk
    // can still deliver. Once delivered, further calls are only journaled.
    if (_started || !_initialized || !_listener)
        return;
    _started = true;
    // A missing setting reads as 0 and so counts as a first launch; the mark is stored before the
    // listener runs.
    const bool isFirstLaunch = DeviceSettings::GetInt(FirstLaunchDoneKey, 0) != 1;
    if (isFirstLaunch)
        DeviceSettings::SetInt(FirstLaunchDoneKey, 1);
    const std::string data = OrganicConversionData(isFirstLaunch);
    _journal->Write(JournalName, "onConversionDataSuccess", Json{{"conversionData", data}});
    // Runs on the caller's stack. _started is already true, so a listener that calls StartSdk
    // again returns at the check above instead of recursing.
    _listener->onConversionDataSuccess(data);
}

std::string DesktopAttributionSdk::OrganicConversionData(bool isFirstLaunch) {
    const auto now = std::chrono::time_point_cast<std::chrono::seconds>(WallClock::UtcNow());
    Json data = Json::object();
    data["af_status"] = "Organic";
    data["af_message"] = "organic install";
    data["is_first_launch"] = isFirstLaunch;
    data["install_time"] = fmt::format("{:%Y-%m-%d %H:%M:%S}", now);
    return DumpJson(data);
}

std::string DesktopAttributionSdk::GetAppsFlyerId() {
    std::string id = DeviceSettings::GetString(AttributionIdKey);
    // An empty stored string counts as no id, so a new one is made and saved.
    if (id.empty()) {
        const auto millis =
            std::chrono::duration_cast<std::chrono::milliseconds>(WallClock::UtcNow().time_since_epoch())
                .count();
        std::random_device device;
        std::uniform_int_distribution<int> digit(0, 9);
        // Built as text, digit by digit, because nineteen digits can exceed a signed 64-bit
        // integer and leading zeros must stay.
        std::string digits;
        for (int i = 0; i < 19; ++i)
            digits += static_cast<char>('0' + digit(device));
        id = fmt::format("{}-{}", millis, digits);
        DeviceSettings::SetString(AttributionIdKey, id);
    }
    _journal->Write(JournalName, "GetAppsFlyerId", Json{{"result", id}});
    return id;
}

Json DesktopAttributionSdk::CallbackStringToDictionary(const std::string& text) {
    _journal->Write(JournalName, "CallbackStringToDictionary", Json{{"text", text}});
    auto parsed = ParseJson(text);
    // Valid JSON of another kind, such as [1,2], is refused like broken text, so callers can rely
    // on getting an object.
    if (!parsed || !parsed->is_object()) {
        Log::Error("[Attribution] CallbackStringToDictionary: the callback text is not a JSON object");
        return Json::object();
    }
    return std::move(*parsed);
}

std::string DesktopAttributionSdk::DictionaryToJson(const Json& dictionary) {
    _journal->Write(JournalName, "DictionaryToJson", Json{{"dictionary", dictionary}});
    return DumpJson(dictionary);
}

void DesktopAttributionSdk::SendEvent(const std::string& eventName,
                                      const std::optional<AttributionEventValues>& values) {
    _journal->Write(JournalName, "SendEvent",
                    Json{{"eventName", eventName}, {"values", AttributionValuesToJson(values)}});
}

}  // namespace engine::sdk
