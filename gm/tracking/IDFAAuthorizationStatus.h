#pragma once
// Where the user's answer to the tracking-authorisation prompt stands, shared by the client's
// tracking flow and the analytics glue that reports it.

#include <cstdint>
#include <string>

namespace TavloGM::Models {

enum class IDFAAuthorizationStatus : std::int32_t {
    NotNecessary = -1,
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    Authorized = 3,
};

// "NotNecessary", "NotDetermined", "Restricted", "Denied", "Authorized"; the number otherwise.
std::string IDFAAuthorizationStatusName(IDFAAuthorizationStatus status);

}  // namespace TavloGM::Models
