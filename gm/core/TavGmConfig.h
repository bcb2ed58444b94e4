#pragma once
// The client's configuration: who the game and device are (ids, model, OS, language, first run,
// A/B assignment) and the values the client keeps in the device's key/value settings.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/WallClock.h"
#include "engine/event/Event.h"
#include "runtime/log/TavLog.h"

namespace TavloGM {

class TavGmConfig {
public:
    using DateTime = engine::WallClock::TimePoint;

    // Raised when the platform delivers a usable advertising identifier.
    static inline engine::Event<> AdvertisingIdReceived;

    static constexpr std::string_view ConversionDataKey = "gmConversionData";
    static constexpr std::string_view RefSourceKey = "gmRefSource";
    static constexpr std::string_view RefCampaignKey = "gmRefCampaign";
    static constexpr std::string_view RefAdGroupKey = "gmRefAdGroup";
    static constexpr std::string_view RefCreativeKey = "gmRefCreative";
    static constexpr std::string_view InitialLaunchTimeKey = "gmInitialLaunchTime";
    static constexpr std::string_view IsFirstSessionKey = "gmIsFirstTime";
    static constexpr std::string_view LastActiveAtKey = "gmLastActiveAt";
    static constexpr std::string_view IsAttributionUpdatedKey = "gmIsAttributionUpdated";
    static constexpr std::string_view PushTokenKey = "gmPushToken";
    static constexpr std::string_view IsPushTokenSentKey = "gmIsPushTokenSent";
    static constexpr std::string_view DeviceIdKey = "gmDeviceId";
    static constexpr std::string_view AdvertisingIdUpdatedKey = "gmAdvertisingIdUpdated";
    static constexpr std::string_view AdvertisingIdKey = "gmAdvertisingId";

    // The application's version text (a deployment setting), read by ClientVersion().
    static inline std::string ApplicationVersion;

    TavGmConfig(std::int32_t gameId, std::string secretKey);
    ~TavGmConfig();
    TavGmConfig(const TavGmConfig&) = delete;
    TavGmConfig& operator=(const TavGmConfig&) = delete;

    std::int32_t GameId() const { return _gameId; }
    // Sent in every request; never logged or stored.
    const std::string& SecretKey() const { return _secretKey; }
    bool IsAdvertisingIdReceived() const { return _isAdvertisingIdReceived; }
    const std::string& DeviceId() const { return _deviceId; }
    const std::string& DeviceModel() const { return _deviceModel; }
    const std::string& DeviceOs() const { return _deviceOs; }
    const std::string& Language() const { return _language; }
    bool IsFirstSession() const { return _isFirstSession; }
    std::int32_t AbTestId() const { return _abTestId; }
    void SetAbTestId(std::int32_t id) { _abTestId = id; }
    std::int32_t AbTestGroup() const { return _abTestGroup; }
    void SetAbTestGroup(std::int32_t group) { _abTestGroup = group; }

    TavloLog::TavLog Log{"TavGmConfig", TavloLog::DebugLevels::Debug};

    // Stored values; "none" (std::nullopt) means the key is absent and clears it when set.
    std::optional<std::string> ConversionData() const;
    void SetConversionData(const std::optional<std::string>& value);
    std::optional<std::string> RefSource() const;
    void SetRefSource(const std::optional<std::string>& value);
    std::optional<std::string> RefCampaign() const;
    void SetRefCampaign(const std::optional<std::string>& value);
    std::optional<std::string> RefAdGroup() const;
    void SetRefAdGroup(const std::optional<std::string>& value);
    std::optional<std::string> RefCreative() const;
    void SetRefCreative(const std::optional<std::string>& value);
    std::optional<std::string> PushToken() const;
    void SetPushToken(const std::optional<std::string>& value);
    std::optional<std::string> AdvertisingId() const;
    void SetAdvertisingId(const std::optional<std::string>& value);
    std::string SavedDeviceId() const;
    void SetSavedDeviceId(const std::string& value);

    bool IsAttributionUpdated() const;
    void SetIsAttributionUpdated(bool value);
    bool IsPushTokenSent() const;
    void SetIsPushTokenSent(bool value);
    bool IsAdvertisingIdUpdated() const;
    void SetIsAdvertisingIdUpdated(bool value);

    // Dates are kept as their day only ("17 December 2026"); missing or unreadable reads as now.
    DateTime InitialLaunchTime() const;
    void SetInitialLaunchTime(DateTime value);
    DateTime LastActiveAt() const;
    void SetLastActiveAt(DateTime value);

    // 1 on iOS, 2 on Android, otherwise TavGm::SimulatePlatform.
    std::int32_t PlatformId() const;
    std::int32_t Environment() const { return 3; }
    // The application's version text as a float; 0 (logged) when it is not a plain decimal number.
    float ClientVersion() const;
    // Whole days from InitialLaunchTime to now, truncated toward zero.
    std::int32_t UserAge() const;
    std::string GetNonEmptyRefSource() const;

    // Asks the platform for the advertising identifier; the answer may arrive later.
    void GetAdvertisingId();

    // The long date text of a day ("05 January 2027"), and its reading back.
    static std::string FormatLongDate(DateTime value);
    static std::optional<DateTime> ParseDate(std::string_view text);

private:
    void OnAdvertisingId(const std::string& identifier, bool trackingEnabled, const std::string& error);

    std::int32_t _gameId;
    std::string _secretKey;
    bool _isAdvertisingIdReceived = false;
    std::string _deviceId;
    std::string _deviceModel;
    std::string _deviceOs;
    std::string _language;
    bool _isFirstSession = false;
    std::int32_t _abTestId = 0;
    std::int32_t _abTestGroup = 0;
    // Lets a late advertising-id answer find out that this configuration is gone.
    std::shared_ptr<TavGmConfig*> _self;
};

}  // namespace TavloGM
