#pragma once
// Raised when a bound is asked for with a type that has none (only int, float and long stats have
// bounds).

#include <stdexcept>
#include <string>

namespace Plugins::OrvStats {

class CustomStatException : public std::runtime_error {
public:
    explicit CustomStatException(const std::string& typeName)
        : std::runtime_error("Given Type: " + typeName + " is NOT numerical") {}
};

}  // namespace Plugins::OrvStats
