/*
 * Feeds the settings table from the client's first answer or, failing that, from the copy on the
 * device. Both routes end in SetRemoteSettingsReceived, which tells the listeners. The typed
 * queries all look their key up through Find and then convert the JSON value's text or check its
 * type. The table is static, while the received flag belongs to each provider.
 */
#include "gm/remote/TavGmRemoteSettings.h"

#include "engine/storage/DeviceSettings.h"
#include "gm/core/TavGm.h"

namespace TavloGM::RemoteSettings {

using engine::DeviceSettings;

TavGmRemoteSettings::TavGmRemoteSettings() {
    Log.SetComponentName("TavGmRemoteSettings");
    _answerToken =
        TavGm::Initialized.Add([this](const engine::Json& parameters, const TavGmGameSettings& gameSettings) {
            OnInitialized(parameters, gameSettings);
        });
    _statusToken = TavGm::StatusChanged.Add([this](InitializationStatus status) { OnStatusChanged(status); });
}

TavGmRemoteSettings::~TavGmRemoteSettings() {
    Unsubscribe();
}

// Clearing the tokens lets the destructor call this again after OnInitialized has already done so.
void TavGmRemoteSettings::Unsubscribe() {
    if (_answerToken)
        TavGm::Initialized.Remove(_answerToken);
    if (_statusToken)
        TavGm::StatusChanged.Remove(_statusToken);
    _answerToken = {};
    _statusToken = {};
}

// Text that fails to parse and valid JSON of another type end the same way: "[1,2]" sets isObject
// to false and gives an empty table.
engine::Json TavGmRemoteSettings::ReadSettings(const std::string& text, bool& isObject) {
    engine::Json parsed = engine::ParseJson(text).value_or(engine::Json());
    isObject = parsed.is_object();
    if (!isObject) {
        Log.Error("Remote settings are not a JSON object; every query answers its default");
        return engine::Json::object();
    }
    return parsed;
}

void TavGmRemoteSettings::OnInitialized(const engine::Json& parameters, const TavGmGameSettings&) {
    // Dropping both subscriptions means only the first answer counts, and a later offline status
    // cannot put the stored copy over it.
    Unsubscribe();
    const engine::Json* member = engine::JsonFind(parameters, _remoteSettingsKey);
    if (member == nullptr) {
        Log.Info("Server did NOT return any RemoteSettings");
        // Still settle, or a service that answered before any offline status would keep the
        // readiness gate closed for the whole run: the stored copy stands in, as offline.
        SettleFromStoredCopy();
        return;
    }
    const std::string text = engine::JsonText(*member);
    bool isObject = false;
    // An unreadable answer still settles as received, but with an empty table, so HasKey is false
    // for every key; the stored copy is left for a later start.
    _settings = ReadSettings(text, isObject);
    // Only a readable table replaces the copy kept for offline starts.
    if (isObject)
        DeviceSettings::SetString(_remoteSettingsKey, text);
    SetRemoteSettingsReceived(true);
}

void TavGmRemoteSettings::OnStatusChanged(InitializationStatus status) {
    if (status != InitializationStatus::WaitingToConnectInternet && status != InitializationStatus::Failed)
        return;
    // Only the status subscription ends here. The answer subscription stays, so a connection made
    // later can still replace the stored values and settle a second time.
    TavGm::StatusChanged.Remove(_statusToken);
    _statusToken = {};
    SettleFromStoredCopy();
}

void TavGmRemoteSettings::SettleFromStoredCopy() {
    if (!DeviceSettings::HasKey(_remoteSettingsKey)) {
        // With nothing stored the provider still settles, as unsuccessful; Find then returns null
        // and the queries fall back to their defaults.
        SetRemoteSettingsReceived(false);
        return;
    }
    bool isObject = false;
    _settings = ReadSettings(DeviceSettings::GetString(_remoteSettingsKey), isObject);
    SetRemoteSettingsReceived(isObject);
}

const engine::Json* TavGmRemoteSettings::Find(std::string_view key) {
    // The flag is checked before the table because the static table may hold entries while this
    // provider has not settled successfully.
    if (!IsRemoteSettingsReceived()) {
        Log.Error("OrvRemoteSettings did NOT received!");
        return nullptr;
    }
    return engine::JsonFind(_settings, key);
}

bool TavGmRemoteSettings::HasKey(std::string_view key) {
    return Find(key) != nullptr;
}

int TavGmRemoteSettings::GetInt(std::string_view key, int defaultValue) {
    const engine::Json* value = Find(key);
    if (value == nullptr)
        return defaultValue;
    // The caller's default covers only a missing key or unreceived settings. A present value that
    // does not parse gives 0: with default 5, the text "12abc" returns 0, not 5.
    return ParseInt(engine::JsonText(*value)).value_or(0);
}

float TavGmRemoteSettings::GetFloat(std::string_view key, float defaultValue) {
    const engine::Json* value = Find(key);
    if (value == nullptr)
        return defaultValue;
    return ParseFloat(engine::JsonText(*value)).value_or(0.0f);
}

bool TavGmRemoteSettings::GetBool(std::string_view key, bool defaultValue) {
    const engine::Json* value = Find(key);
    if (value == nullptr)
        return defaultValue;
    // As with numbers, a present but unparsable text such as "1" gives false even when the default
    // is true.
    return ParseBool(engine::JsonText(*value)).value_or(false);
}

std::string TavGmRemoteSettings::GetString(std::string_view key, std::string_view defaultValue) {
    const engine::Json* value = Find(key);
    if (value == nullptr)
        return std::string(defaultValue);
    return engine::JsonText(*value);
}

engine::Json TavGmRemoteSettings::GetObject(std::string_view key, const engine::Json& defaultValue) {
    const engine::Json* value = Find(key);
    // Unlike the scalar queries, a value of the wrong type also returns the default here.
    if (value != nullptr && value->is_object())
        return *value;
    return defaultValue;
}

std::optional<engine::Json> TavGmRemoteSettings::GetArrayValue(std::string_view key) {
    const engine::Json* value = Find(key);
    if (value == nullptr)
        return std::nullopt;
    if (!value->is_array()) {
        Log.Error("Incoming object is NOT list!!!!");
        // An empty result makes GetArray return its caller's default list.
        return std::nullopt;
    }
    return *value;
}

}  // namespace TavloGM::RemoteSettings
