#pragma once
// What the program can tell about the device it runs on: the operating system, the device model,
// the user's language, and an identifier of this device that stays the same from run to run.
//
// On Android the answers come from the system (build properties, the secure settings' device
// identifier through the port's bridge); on desktop Linux from the distribution's release file, the
// firmware's product data, the locale variables, and an identifier made once per installation.

#include <string>
#include <string_view>

namespace engine {

class DeviceInfo {
public:
    // The operating-system description, e.g. "Debian GNU/Linux 12 (bookworm) (Linux 6.1.0-18-amd64 x86_64)".
    static std::string OperatingSystem();
    // The device model, e.g. "LENOVO 20HRCTO1WW"; the processor architecture when nothing better is known.
    static std::string DeviceModel();
    // The user's language as an English name ("English", "German", "ChineseSimplified"...), or "Unknown".
    static std::string SystemLanguage();

    // An identifier of this device that never changes once made. On Android it is the system's
    // device identifier. On desktop it is 32 random hexadecimal digits made on first use and kept in
    // the device settings (under `IdentifierKey`), so it is stable for the installation and carries
    // nothing that could be traced back to the machine.
    static std::string DeviceUniqueIdentifier();
    static constexpr std::string_view IdentifierKey = "engineDeviceUniqueIdentifier";

    // The pieces above, from given texts, so the rules can be checked without the machine's files.
    // A locale such as "de_DE.UTF-8", "pt-BR" or "zh_TW"; "C" and "POSIX" read as English.
    static std::string LanguageNameFromLocale(std::string_view locale);
    // The distribution's name from the text of an os-release file; empty when it names none.
    static std::string DistributionName(std::string_view osRelease);
    // The model from the firmware's vendor and product names, a device tree's model, or the architecture.
    static std::string ModelName(std::string_view vendor, std::string_view product,
                                 std::string_view boardModel, std::string_view machine);
};

}  // namespace engine
