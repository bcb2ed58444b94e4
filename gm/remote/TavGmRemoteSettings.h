#pragma once
// Remote settings from the game-management service: taken from the first successful initialisation
// answer (its "settings" member, JSON text) and kept on the device under "settings", so an offline
// start answers with the values of the last online run.

#include "engine/event/Event.h"
#include "engine/json/Json.h"
#include "gm/core/InitializationStatus.h"
#include "gm/core/TavGmGameSettings.h"
#include "gm/remote/TavRemoteSettingsProvider.h"

namespace TavloGM::RemoteSettings {

class TavGmRemoteSettings : public TavRemoteSettingsProvider {
public:
    static constexpr std::string_view _remoteSettingsKey = "settings";

    // Subscribes to the client's first answer and to its status (the offline fallback).
    TavGmRemoteSettings();
    ~TavGmRemoteSettings() override;

    bool HasKey(std::string_view key) override;
    int GetInt(std::string_view key, int defaultValue = 0) override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) override;
    bool GetBool(std::string_view key, bool defaultValue = false) override;
    std::string GetString(std::string_view key, std::string_view defaultValue) override;
    engine::Json GetObject(std::string_view key, const engine::Json& defaultValue) override;
    std::optional<engine::Json> GetArrayValue(std::string_view key) override;

    // The parsed settings (class-level: one client per process).
    static const engine::Json& Settings() { return _settings; }
    // Empties the settings, for tests.
    static void ResetSettings() { _settings = engine::Json::object(); }

private:
    void OnInitialized(const engine::Json& parameters, const TavGmGameSettings& gameSettings);
    void OnStatusChanged(InitializationStatus status);
    // Settles from the copy kept on the device: true when there is a readable one.
    void SettleFromStoredCopy();
    // The object in `text`, or an empty table (logged) when it is not a JSON object.
    engine::Json ReadSettings(const std::string& text, bool& isObject);
    const engine::Json* Find(std::string_view key);
    void Unsubscribe();

    static inline engine::Json _settings = engine::Json::object();
    engine::EventToken _answerToken;
    engine::EventToken _statusToken;
};

}  // namespace TavloGM::RemoteSettings
