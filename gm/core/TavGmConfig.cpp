/*
 * Gathers the identity and attribution values of one game install and keeps the lasting ones in
 * the device's key/value settings, so a later run reads back what an earlier one stored. The
 * constructor does the start-up work: it settles the device id, detects the first run, stamps the
 * launch day, then asks for the advertising identifier, whose answer comes through a callback.
 * Stored strings go through one pair of helpers and dates through one formatter and parser, so
 * reading and writing must change together. Stored values are not cached in members; their getters
 * go to the settings on each call.
 */
#include "gm/core/TavGmConfig.h"

#include <array>
#include <cctype>
#include <charconv>

#include <fmt/format.h>

#include "engine/core/FloatChars.h"
#include "engine/device/DeviceInfo.h"
#include "engine/sdk/AdvertisingId.h"
#include "engine/storage/DeviceSettings.h"
#include "gm/core/TavGm.h"
#include "runtime/device/DeviceUtility.h"

namespace TavloGM {
namespace {

using engine::DeviceSettings;
using namespace std::chrono;

constexpr std::array<std::string_view, 12> kMonths = {"January",   "February", "March",    "April",
                                                      "May",       "June",     "July",     "August",
                                                      "September", "October",  "November", "December"};

// Absent and empty stay distinct: a missing key gives nullopt, while a stored empty string comes
// back as an engaged optional holding "".
std::optional<std::string> ReadOptional(std::string_view key) {
    if (!DeviceSettings::HasKey(key))
        return std::nullopt;
    return DeviceSettings::GetString(key);
}

void WriteOptional(std::string_view key, const std::optional<std::string>& value) {
    if (value) {
        DeviceSettings::SetString(key, *value);
    } else {
        // Deleting the key, rather than storing "", is what makes ReadOptional return nullopt
        // afterwards.
        DeviceSettings::DeleteKey(key);
    }
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The cast to unsigned char matters because std::tolower is undefined for negative char
        // values, which non-ASCII bytes can be.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// The whole text must be one number: "05" gives 5, but "5th", an empty text or a value too large
// for int gives nullopt. std::from_chars skips no leading spaces.
std::optional<int> ReadNumber(std::string_view text) {
    int value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

}  // namespace

TavGmConfig::TavGmConfig(std::int32_t gameId, std::string secretKey)
    : _gameId(gameId), _secretKey(std::move(secretKey)), _self(std::make_shared<TavGmConfig*>(this)) {
    // A saved id wins over a freshly queried one, so the device keeps the same id across runs even
    // if the platform would later report another.
    _deviceId = SavedDeviceId();
    if (_deviceId.empty()) {
        _deviceId = TavloUtils::DeviceUtility::GetDeviceUniqueId();
        SetSavedDeviceId(_deviceId);
    }
    _language = engine::DeviceInfo::SystemLanguage();
    _deviceModel = TavloUtils::DeviceUtility::GetDeviceModel();
    _deviceOs = TavloUtils::DeviceUtility::GetDeviceOs();
    // Only the presence of the key counts, not its value. Because it is written at once, a second
    // configuration built in the same run already reports that this is not the first session.
    if (DeviceSettings::HasKey(IsFirstSessionKey)) {
        _isFirstSession = false;
    } else {
        _isFirstSession = true;
        DeviceSettings::SetInt(IsFirstSessionKey, 0);
        SetInitialLaunchTime(engine::WallClock::UtcNow());
    }
    // Comes last, so that the members are filled in before an answer can reach OnAdvertisingId.
    GetAdvertisingId();
}

// Empties the shared cell that pending advertising-id callbacks look into. The null is needed
// besides the weak pointer, since a callback that has locked the cell keeps it alive beyond this
// object.
TavGmConfig::~TavGmConfig() {
    *_self = nullptr;
}

std::optional<std::string> TavGmConfig::ConversionData() const {
    return ReadOptional(ConversionDataKey);
}
void TavGmConfig::SetConversionData(const std::optional<std::string>& v) {
    WriteOptional(ConversionDataKey, v);
}
std::optional<std::string> TavGmConfig::RefSource() const {
    return ReadOptional(RefSourceKey);
}
void TavGmConfig::SetRefSource(const std::optional<std::string>& v) {
    WriteOptional(RefSourceKey, v);
}
std::optional<std::string> TavGmConfig::RefCampaign() const {
    return ReadOptional(RefCampaignKey);
}
void TavGmConfig::SetRefCampaign(const std::optional<std::string>& v) {
    WriteOptional(RefCampaignKey, v);
}
std::optional<std::string> TavGmConfig::RefAdGroup() const {
    return ReadOptional(RefAdGroupKey);
}
void TavGmConfig::SetRefAdGroup(const std::optional<std::string>& v) {
    WriteOptional(RefAdGroupKey, v);
}
std::optional<std::string> TavGmConfig::RefCreative() const {
    return ReadOptional(RefCreativeKey);
}
void TavGmConfig::SetRefCreative(const std::optional<std::string>& v) {
    WriteOptional(RefCreativeKey, v);
}
std::optional<std::string> TavGmConfig::PushToken() const {
    return ReadOptional(PushTokenKey);
}
void TavGmConfig::SetPushToken(const std::optional<std::string>& v) {
    WriteOptional(PushTokenKey, v);
}
std::optional<std::string> TavGmConfig::AdvertisingId() const {
    return ReadOptional(AdvertisingIdKey);
}
void TavGmConfig::SetAdvertisingId(const std::optional<std::string>& v) {
    WriteOptional(AdvertisingIdKey, v);
}
std::string TavGmConfig::SavedDeviceId() const {
    return DeviceSettings::GetString(DeviceIdKey, "");
}
void TavGmConfig::SetSavedDeviceId(const std::string& v) {
    DeviceSettings::SetString(DeviceIdKey, v);
}

// The flags are stored as 1 or 0; a missing key, or a number other than 1, reads as false.
bool TavGmConfig::IsAttributionUpdated() const {
    return DeviceSettings::GetInt(IsAttributionUpdatedKey, 0) == 1;
}
void TavGmConfig::SetIsAttributionUpdated(bool v) {
    DeviceSettings::SetInt(IsAttributionUpdatedKey, v ? 1 : 0);
}
bool TavGmConfig::IsPushTokenSent() const {
    return DeviceSettings::GetInt(IsPushTokenSentKey, 0) == 1;
}
void TavGmConfig::SetIsPushTokenSent(bool v) {
    DeviceSettings::SetInt(IsPushTokenSentKey, v ? 1 : 0);
}
bool TavGmConfig::IsAdvertisingIdUpdated() const {
    return DeviceSettings::GetInt(AdvertisingIdUpdatedKey, 0) == 1;
}
void TavGmConfig::SetIsAdvertisingIdUpdated(bool v) {
    DeviceSettings::SetInt(AdvertisingIdUpdatedKey, v ? 1 : 0);
}

std::string TavGmConfig::FormatLongDate(DateTime value) {
    // Rounding down to whole days drops the time of day, in UTC. floor, unlike a truncating cast,
    // also gives the right day for times before 1970.
    const year_month_day day{floor<days>(value)};
    return fmt::format("{:02} {} {:04}", static_cast<unsigned>(day.day()),
                       kMonths[static_cast<unsigned>(day.month()) - 1], static_cast<int>(day.year()));
}

std::optional<TavGmConfig::DateTime> TavGmConfig::ParseDate(std::string_view text) {
    // "05 January 2027" as written; "2027-01-05" as well, the other form a date reader accepts.
    std::array<std::string_view, 3> parts;
    std::size_t count = 0;
    std::size_t pos = 0;
    // Splits on runs of spaces into at most three parts, so "05  January 2027" still gives "05",
    // "January" and "2027".
    while (pos < text.size() && count < 3) {
        while (pos < text.size() && text[pos] == ' ')
            ++pos;
        const std::size_t end = text.find(' ', pos);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        if (stop > pos)
            parts[count++] = text.substr(pos, stop - pos);
        pos = stop;
    }
    std::optional<int> dayNumber, monthNumber, yearNumber;
    // Having three parts is not enough: the scan must also have reached the end, so a fourth word
    // or a trailing space after the year is refused.
    if (count == 3 && pos >= text.size()) {
        dayNumber = ReadNumber(parts[0]);
        yearNumber = ReadNumber(parts[2]);
        for (std::size_t m = 0; m < kMonths.size(); ++m) {
            // Full names and their first three letters both match, in either case: "JAN" and
            // "january" give m = 0 and so month 1.
            if (EqualsIgnoreCase(parts[1], kMonths[m]) || EqualsIgnoreCase(parts[1], kMonths[m].substr(0, 3)))
                monthNumber = static_cast<int>(m) + 1;
        }
    } else if (count == 1 && text.size() == 10 && text[4] == '-' && text[7] == '-') {
        yearNumber = ReadNumber(text.substr(0, 4));
        monthNumber = ReadNumber(text.substr(5, 2));
        dayNumber = ReadNumber(text.substr(8, 2));
    }
    if (!dayNumber || !monthNumber || !yearNumber)
        return std::nullopt;
    const year_month_day date{year{*yearNumber}, month{static_cast<unsigned>(*monthNumber)},
                              day{static_cast<unsigned>(*dayNumber)}};
    // Catches numbers that parse but form no calendar day, such as 30 February.
    if (!date.ok())
        return std::nullopt;
    return DateTime(sys_days(date));
}

// The result is midnight UTC of the stored day. The fallback to now is not written back, so with
// an unreadable value each call returns a new time.
TavGmConfig::DateTime TavGmConfig::InitialLaunchTime() const {
    if (DeviceSettings::HasKey(InitialLaunchTimeKey)) {
        if (auto date = ParseDate(DeviceSettings::GetString(InitialLaunchTimeKey)))
            return *date;
    }
    return engine::WallClock::UtcNow();
}

void TavGmConfig::SetInitialLaunchTime(DateTime value) {
    DeviceSettings::SetString(InitialLaunchTimeKey, FormatLongDate(value));
}

TavGmConfig::DateTime TavGmConfig::LastActiveAt() const {
    if (DeviceSettings::HasKey(LastActiveAtKey)) {
        if (auto date = ParseDate(DeviceSettings::GetString(LastActiveAtKey)))
            return *date;
    }
    return engine::WallClock::UtcNow();
}

void TavGmConfig::SetLastActiveAt(DateTime value) {
    DeviceSettings::SetString(LastActiveAtKey, FormatLongDate(value));
}

std::int32_t TavGmConfig::PlatformId() const {
#if defined(__ANDROID__)
    return 2;
#elif defined(__APPLE__) && defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE
    return 1;
#else
    // Read at each call, so a changed SimulatePlatform takes effect at once.
    return TavGm::SimulatePlatform;
#endif
}

float TavGmConfig::ClientVersion() const {
    const std::string& text = ApplicationVersion;
    float value = 0.0f;
    const auto [ptr, ec] =
        engine::FromChars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // The parse must consume the whole text: "1.25" gives 1.25, while "1.2.3" stops at the second
    // dot and counts as an error. The fixed format also leaves exponents unread.
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) {
        Log.Error("Application version '" + text + "' is not a plain decimal number");
        return 0.0f;
    }
    return value;
}

// Counts from midnight UTC of the launch day, not from the launch itself. After a first run on 5
// January at 18:00, the age at 01:00 on 6 January is 25 hours, and 25 / 24 gives 1.
std::int32_t TavGmConfig::UserAge() const {
    const auto elapsed = engine::WallClock::UtcNow() - InitialLaunchTime();
    return static_cast<std::int32_t>(duration_cast<hours>(elapsed).count() / 24);
}

// An absent source and a stored empty one both become "Organic".
std::string TavGmConfig::GetNonEmptyRefSource() const {
    const auto source = RefSource();
    return source && !source->empty() ? *source : std::string("Organic");
}

void TavGmConfig::GetAdvertisingId() {
    // The callback holds a weak pointer to the cell instead of this, so an answer arriving after
    // destruction is dropped.
    std::weak_ptr<TavGmConfig*> self = _self;
    engine::sdk::AdvertisingId::RequestAdvertisingId(
        [self](const std::string& identifier, bool trackingEnabled, const std::string& error) {
            if (auto alive = self.lock(); alive && *alive)
                (*alive)->OnAdvertisingId(identifier, trackingEnabled, error);
        });
}

void TavGmConfig::OnAdvertisingId(const std::string& identifier, bool trackingEnabled,
                                  const std::string& error) {
    Log.Info(fmt::format("Advertising Id Received. Id: {}, TrackingEnabled: {}", identifier,
                         trackingEnabled ? "True" : "False"));
    if (!error.empty())
        Log.Debug("Advertising Id error: " + error);
    // Set before the identifier is examined, so it means that the platform has answered, even with
    // an error or an unusable identifier.
    _isAdvertisingIdReceived = true;
    // The all-zero identifier (tracking refused) and no identifier at all are not usable.
    if (identifier.empty() || identifier == engine::sdk::AdvertisingId::ZeroIdentifier) {
        // Stores an empty string instead of clearing the key: AdvertisingId() then returns an
        // engaged but empty value, which replaces any earlier identifier. Subscribers are not
        // notified.
        SetAdvertisingId(std::string());
        return;
    }
    // Stored before the event is raised, so handlers that call AdvertisingId() already see the new
    // identifier.
    SetAdvertisingId(identifier);
    AdvertisingIdReceived.Raise();
}

}  // namespace TavloGM
