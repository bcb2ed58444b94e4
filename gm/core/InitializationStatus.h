#pragma once
// Where the client's registration with the game-management service stands.

#include <cstdint>
#include <string_view>

namespace TavloGM {

enum class InitializationStatus : std::int32_t {
    Failed = -1,
    NotStarted = 0,
    Initializing = 1,
    RetryingToSolveConnectionProblems = 2,
    WaitingToConnectInternet = 3,
    Initialized = 5,
};

std::string_view InitializationStatusName(InitializationStatus status);

}  // namespace TavloGM
