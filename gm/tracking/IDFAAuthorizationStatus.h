#pragma once
// Where the user's answer to the tracking-authorisation prompt stands, shared by the client's
// tracking flow and the analytics glue that reports it.

#include <string>

#include "engine/sdk/TrackingStatus.h"

namespace TavloGM::Models {

// The platform's answer itself (NotNecessary -1, NotDetermined 0, Restricted 1, Denied 2,
// Authorized 3), so the client and the platform never convert between two copies.
using IDFAAuthorizationStatus = engine::sdk::TrackingAuthorizationStatus;

// "NotNecessary", "NotDetermined", "Restricted", "Denied", "Authorized"; the number otherwise.
std::string IDFAAuthorizationStatusName(IDFAAuthorizationStatus status);

}  // namespace TavloGM::Models
