/*
 * Turns a registration status into fixed text for log lines; the views point at string literals,
 * so they stay valid for the whole run.
 */
#include "gm/core/InitializationStatus.h"

namespace TavloGM {

std::string_view InitializationStatusName(InitializationStatus status) {
    switch (status) {
        case InitializationStatus::Failed:
            return "Failed";
        case InitializationStatus::NotStarted:
            return "NotStarted";
        case InitializationStatus::Initializing:
            return "Initializing";
        case InitializationStatus::RetryingToSolveConnectionProblems:
            return "RetryingToSolveConnectionProblems";
        case InitializationStatus::WaitingToConnectInternet:
            return "WaitingToConnectInternet";
        case InitializationStatus::Initialized:
            return "Initialized";
    }
    // Reached by a number outside the enumerators, such as 4, which a cast can produce.
    return "Unknown";
}

}  // namespace TavloGM
