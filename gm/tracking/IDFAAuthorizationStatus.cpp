/*
 * Turns a tracking status into readable text for log messages, with the bare number as the
 * fallback.
 */
#include "gm/tracking/IDFAAuthorizationStatus.h"

namespace TavloGM::Models {

std::string IDFAAuthorizationStatusName(IDFAAuthorizationStatus status) {
    switch (status) {
        case IDFAAuthorizationStatus::NotNecessary:
            return "NotNecessary";
        case IDFAAuthorizationStatus::NotDetermined:
            return "NotDetermined";
        case IDFAAuthorizationStatus::Restricted:
            return "Restricted";
        case IDFAAuthorizationStatus::Denied:
            return "Denied";
        case IDFAAuthorizationStatus::Authorized:
            return "Authorized";
    }
    // Reached for a value outside the five named ones; a status of 7, for example, gives "7".
    return std::to_string(static_cast<std::int32_t>(status));
}

}  // namespace TavloGM::Models
