/*
 * Gathers facts about the device from Android system properties, or on other builds from uname,
 * release and firmware files and the environment. Gathering is kept apart from interpretation: the
 * methods without parameters collect raw text, and LanguageNameFromLocale, DistributionName and
 * ModelName turn given text into names without touching the system. An unreadable file becomes an
 * empty string, which the callers and parsers take as a cue to try the next source. The identifier
 * outside Android is the one answer that is stored, so it is read and created under a lock.
 */
#include "engine/device/DeviceInfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

#include "engine/base/ReadFile.h"
#include "engine/device/AndroidBridge.h"
#include "engine/log/Log.h"
#include "engine/storage/DeviceSettings.h"

#ifdef __ANDROID__
#include <sys/system_properties.h>
#endif

namespace engine {
namespace {

std::string Trim(std::string_view text) {
    // Device-tree strings end in a NUL byte, which has to go along with the whitespace. The cast
    // matters because std::isspace is undefined for negative char values.
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) || c == '\0'; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

std::string Lower(std::string_view text) {
    std::string out;
    for (char c : text)
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string ReadFile(const char* path) {
    // These files are small; anything large is not what we expect to read.
    return engine::ReadFile(path, 64 * 1024).value_or(std::string());
}

// One value of a shell-style assignment: bare, or in double quotes (with backslash escapes) or
// single quotes.
std::string UnquoteValue(std::string_view value) {
    // The length check keeps a lone quote character, which is both front and back, from being
    // taken for a quoted pair.
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
        return std::string(value.substr(1, value.size() - 2));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        std::string out;
        value = value.substr(1, value.size() - 2);
        for (std::size_t i = 0; i < value.size(); ++i) {
            // A backslash is dropped and the next character kept literally, so a\"b becomes a"b
            // and \n becomes a plain n. A backslash at the very end has nothing to escape and
            // stays.
            if (value[i] == '\\' && i + 1 < value.size())
                ++i;
            out += value[i];
        }
        return out;
    }
    return std::string(value);
}

std::string NewRandomIdentifier() {
    std::array<unsigned char, 16> bytes{};
    if (getentropy(bytes.data(), bytes.size()) != 0) {
        // The system's generator is the fallback; either way the value is not tied to the machine.
        std::random_device device;
        for (auto& byte : bytes)
            byte = static_cast<unsigned char>(device() & 0xff);
    }
    static constexpr char Digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char byte : bytes) {
        // High half first, so the byte 0x3f gives "3f" and leading zeros are kept; 16 bytes always
        // make 32 digits.
        out += Digits[byte >> 4];
        out += Digits[byte & 0xf];
    }
    return out;
}

#ifdef __ANDROID__
std::string Property(const char* name) {
    // Zero-filled, so a property that is not set comes back as an empty string, which
    // SystemLanguage tests for.
    char value[PROP_VALUE_MAX] = {};
    __system_property_get(name, value);
    return value;
}
#endif

}  // namespace

std::string DeviceInfo::LanguageNameFromLocale(std::string_view locale) {
    // "ll[_RR|-Ssss-RR][.charset][@modifier]": the language, then any script or region parts.
    const std::string text = Lower(locale.substr(0, locale.find_first_of(".@")));
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    // One dash anywhere makes the dash the separator for the whole text: "zh-Hant-TW" splits into
    // zh, hant, tw, while "de_DE.UTF-8", already cut to "de_de", splits at the underscore into de,
    // de.
    while (std::getline(in, part, text.find('-') != std::string::npos ? '-' : '_'))
        if (!part.empty())
            parts.push_back(part);
    // An empty locale also counts as English here, so a caller that wants another answer for it
    // must test first, as the Android branch of SystemLanguage does.
    if (parts.empty() || parts[0] == "c" || parts[0] == "posix")
        return "English";
    const std::string& code = parts[0];
    if (code == "zh") {
        // The first part that decides wins. In "zh-Hans-HK" the script comes before the region, so
        // the result is ChineseSimplified although hk alone would mean ChineseTraditional.
        for (std::size_t i = 1; i < parts.size(); ++i) {
            if (parts[i] == "hant" || parts[i] == "tw" || parts[i] == "hk" || parts[i] == "mo")
                return "ChineseTraditional";
            if (parts[i] == "hans" || parts[i] == "cn" || parts[i] == "sg")
                return "ChineseSimplified";
        }
        return "Chinese";
    }
    // Codes are compared whole and in lower case, so a three-letter code such as "fil" does not
    // match "fi" and ends as "Unknown". Older codes such as iw and in sit beside he and id.
    static const std::pair<const char*, const char*> Names[] = {
        {"af", "Afrikaans"}, {"ar", "Arabic"},     {"eu", "Basque"},     {"be", "Belarusian"},
        {"bg", "Bulgarian"}, {"ca", "Catalan"},    {"cs", "Czech"},      {"da", "Danish"},
        {"nl", "Dutch"},     {"en", "English"},    {"et", "Estonian"},   {"fo", "Faroese"},
        {"fi", "Finnish"},   {"fr", "French"},     {"de", "German"},     {"el", "Greek"},
        {"he", "Hebrew"},    {"iw", "Hebrew"},     {"hi", "Hindi"},      {"hu", "Hungarian"},
        {"is", "Icelandic"}, {"id", "Indonesian"}, {"in", "Indonesian"}, {"it", "Italian"},
        {"ja", "Japanese"},  {"ko", "Korean"},     {"lv", "Latvian"},    {"lt", "Lithuanian"},
        {"ms", "Malay"},     {"nb", "Norwegian"},  {"nn", "Norwegian"},  {"no", "Norwegian"},
        {"fa", "Persian"},   {"pl", "Polish"},     {"pt", "Portuguese"}, {"ro", "Romanian"},
        {"ru", "Russian"},   {"sr", "Serbian"},    {"hr", "Croatian"},   {"sk", "Slovak"},
        {"sl", "Slovenian"}, {"es", "Spanish"},    {"sv", "Swedish"},    {"th", "Thai"},
        {"tr", "Turkish"},   {"uk", "Ukrainian"},  {"vi", "Vietnamese"},
    };
    for (const auto& [iso, name] : Names)
        if (code == iso)
            return name;
    return "Unknown";
}

std::string DeviceInfo::DistributionName(std::string_view osRelease) {
    std::string pretty, name, version;
    std::istringstream in{std::string(osRelease)};
    std::string line;
    while (std::getline(in, line)) {
        const auto equals = line.find('=');
        // Splitting at the first equals sign leaves later ones in the value. Lines without one,
        // blank lines included, are skipped.
        if (equals == std::string::npos || line.starts_with('#'))
            continue;
        const std::string key = Trim(std::string_view(line).substr(0, equals));
        const std::string value = UnquoteValue(Trim(std::string_view(line).substr(equals + 1)));
        if (key == "PRETTY_NAME")
            pretty = value;
        else if (key == "NAME")
            name = value;
        else if (key == "VERSION")
            version = value;
    }
    if (!pretty.empty())
        return pretty;
    // A name without a version is returned alone, and a version without a name gives an empty
    // string, which makes OperatingSystem try its next source.
    if (!name.empty() && !version.empty())
        return name + " " + version;
    return name;
}

std::string DeviceInfo::ModelName(std::string_view vendor, std::string_view product,
                                  std::string_view boardModel, std::string_view machine) {
    const std::string maker = Trim(vendor);
    const std::string model = Trim(product);
    if (!model.empty()) {
        // Avoids repeating the maker, ignoring case: "ACME" with "Acme Book 5" gives "Acme Book
        // 5", while "ACME" with "Book 5" gives "ACME Book 5". A vendor without a product is not
        // used at all.
        if (maker.empty() || Lower(model).starts_with(Lower(maker)))
            return model;
        return maker + " " + model;
    }
    if (std::string board = Trim(boardModel); !board.empty())
        return board;
    const std::string architecture = Trim(machine);
    return architecture.empty() ? "Unknown" : architecture;
}

std::string DeviceInfo::OperatingSystem() {
#ifdef __ANDROID__
    return "Android OS " + Property("ro.build.version.release") + " / API-" +
           Property("ro.build.version.sdk");
#else
    utsname system{};
    std::string kernel = "Linux";
    if (uname(&system) == 0)
        kernel = std::string(system.sysname) + " " + system.release + " " + system.machine;
    // The second path is read only when the first is unreadable or yields no name; if both fail,
    // the kernel description stands alone.
    std::string distribution = DistributionName(ReadFile("/etc/os-release"));
    if (distribution.empty())
        distribution = DistributionName(ReadFile("/usr/lib/os-release"));
    return distribution.empty() ? kernel : distribution + " (" + kernel + ")";
#endif
}

std::string DeviceInfo::DeviceModel() {
#ifdef __ANDROID__
    return ModelName(Property("ro.product.manufacturer"), Property("ro.product.model"), {}, {});
#else
    utsname system{};
    const std::string machine = uname(&system) == 0 ? system.machine : "";
    // The file texts are temporaries that last until the call returns. ModelName takes views of
    // them but returns its own string, so nothing refers to them afterwards.
    return ModelName(ReadFile("/sys/class/dmi/id/sys_vendor"), ReadFile("/sys/class/dmi/id/product_name"),
                     ReadFile("/proc/device-tree/model"), machine);
#endif
}

std::string DeviceInfo::SystemLanguage() {
#ifdef __ANDROID__
    std::string locale = Property("persist.sys.locale");
    if (locale.empty())
        locale = Property("ro.product.locale");
    return locale.empty() ? "Unknown" : LanguageNameFromLocale(locale);
#else
    // The precedence the C library gives the locale variables for messages.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // The first variable that is set and not empty decides, even when its language is not in
        // the table: LC_ALL=C with LANG=de_DE.UTF-8 gives English.
        if (value != nullptr && *value != '\0')
            return LanguageNameFromLocale(value);
    }
    return "English";
#endif
}

std::string DeviceInfo::DeviceUniqueIdentifier() {
#ifdef __ANDROID__
    return android::SecureAndroidId();
#else
    static std::mutex mutex;
    // Held across reading, making and saving, so two threads asking for the first time cannot each
    // make an identifier and return different ones.
    std::lock_guard lock(mutex);
    std::string stored = DeviceSettings::GetString(IdentifierKey);
    if (!stored.empty())
        return stored;
    std::string made = NewRandomIdentifier();
    DeviceSettings::SetString(IdentifierKey, made);
    // A failed save is logged but does not fail the call, so the caller still receives the new
    // identifier.
    if (!DeviceSettings::Save())
        Log::Error("The device identifier could not be saved durably; it is kept for this run");
    return made;
#endif
}

}  // namespace engine
