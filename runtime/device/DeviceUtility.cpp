/*
 * Forwards each query to the engine's device information and returns the text as received, with no
 * caching or fallback here.
 */
#include "runtime/device/DeviceUtility.h"

#include "engine/device/DeviceInfo.h"

namespace TavloUtils {

std::string DeviceUtility::GetDeviceOs() {
    return engine::DeviceInfo::OperatingSystem();
}

std::string DeviceUtility::GetDeviceModel() {
    return engine::DeviceInfo::DeviceModel();
}

std::string DeviceUtility::GetDeviceUniqueId() {
    return engine::DeviceInfo::DeviceUniqueIdentifier();
}

}  // namespace TavloUtils
