#pragma once
// The failures of the big-number arithmetic: a division by a zero value, and a prefix (mantissa)
// that cannot be brought into the range [1, 10).

#include <stdexcept>

namespace TavloUtils {

struct ScientificDivideByZeroError : std::domain_error {
    ScientificDivideByZeroError() : std::domain_error("Attempted to divide by zero.") {}
};

struct ScientificArgumentError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

}  // namespace TavloUtils
