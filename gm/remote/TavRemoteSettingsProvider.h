#pragma once
// Where remote settings come from: named values that override compiled-in defaults. A provider
// settles when it has what it will offer (or knows it has nothing), raises RemoteSettingsReceived
// at once and Initialized one fixed step later; DoAfterInitialized waits for that.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/event/Event.h"
#include "engine/json/Json.h"
#include "runtime/log/TavLog.h"

namespace TavloGM::RemoteSettings {

class TavRemoteSettingsProvider {
public:
    virtual ~TavRemoteSettingsProvider() = default;

    engine::Event<bool> Initialized;
    engine::Event<bool> RemoteSettingsReceived;
    TavloLog::TavLog Log{"TavRemoteSettingsProvider", TavloLog::DebugLevels::Info};

    bool IsInitialized() const { return _isInitialized; }
    bool IsRemoteSettingsReceived() const { return _isRemoteSettingsReceived; }

    // Runs the action now when initialised, else once on the next Initialized.
    void DoAfterInitialized(std::function<void()> action);
    // Settles the provider: see the class comment.
    void SetRemoteSettingsReceived(bool isSuccess = true);

    virtual bool HasKey(std::string_view key) = 0;
    virtual int GetInt(std::string_view key, int defaultValue = 0) = 0;
    virtual float GetFloat(std::string_view key, float defaultValue = 0.0f) = 0;
    virtual bool GetBool(std::string_view key, bool defaultValue = false) = 0;
    virtual std::string GetString(std::string_view key, std::string_view defaultValue) = 0;
    virtual engine::Json GetObject(std::string_view key, const engine::Json& defaultValue) = 0;
    // The value when it is a JSON array; nothing (and the provider's own error) otherwise.
    virtual std::optional<engine::Json> GetArrayValue(std::string_view key) = 0;

    // The array's elements converted to T (those that cannot be are skipped); a copy of the default
    // when the value is missing, not an array, or nothing converted.
    template <typename T>
    std::vector<T> GetArray(std::string_view key, const std::vector<T>& defaultValue) {
        const std::optional<engine::Json> array = GetArrayValue(key);
        if (!array)
            return defaultValue;
        std::vector<T> values;
        for (const engine::Json& element : *array) {
            if (auto converted = ConvertElement<T>(element))
                values.push_back(std::move(*converted));
        }
        return values.empty() ? defaultValue : values;
    }

    // Text forms parsed the way the queries read them: nothing when the text does not parse.
    static std::optional<int> ParseInt(const std::string& text);
    static std::optional<float> ParseFloat(const std::string& text);
    static std::optional<bool> ParseBool(const std::string& text);

protected:
    template <typename T>
    static std::optional<T> ConvertElement(const engine::Json& element) {
        if constexpr (std::is_same_v<T, std::string>) {
            if (element.is_null())
                return std::nullopt;
            return engine::JsonText(element);
        } else if constexpr (std::is_same_v<T, bool>) {
            if (element.is_boolean())
                return element.template get<bool>();
            return ParseBool(engine::JsonText(element));
        } else if constexpr (std::is_integral_v<T>) {
            if (element.is_number_integer())
                return static_cast<T>(element.template get<std::int64_t>());
            if (element.is_string())
                return ParseInt(element.template get<std::string>());
            return std::nullopt;
        } else if constexpr (std::is_floating_point_v<T>) {
            if (element.is_number())
                return static_cast<T>(element.template get<double>());
            if (element.is_string())
                return ParseFloat(element.template get<std::string>());
            return std::nullopt;
        } else {
            return std::nullopt;
        }
    }

private:
    bool _isInitialized = false;
    bool _isRemoteSettingsReceived = false;
};

}  // namespace TavloGM::RemoteSettings
