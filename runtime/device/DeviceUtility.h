#pragma once
// The device's operating system, model and identifier, as the game-management client reports them.

#include <string>

namespace TavloUtils {

class DeviceUtility {
public:
    DeviceUtility() = delete;

    // The platform's operating-system description.
    static std::string GetDeviceOs();
    // The platform's device-model text.
    static std::string GetDeviceModel();
    // The device's identifier: the system's device identifier on Android; on desktop an identifier
    // made once per installation and kept in the device settings, so it never changes once stored.
    static std::string GetDeviceUniqueId();
};

}  // namespace TavloUtils
