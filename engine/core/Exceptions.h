#pragma once
// The platform's error types, each carrying the message of the failure it reports.

#include <stdexcept>
#include <string>

namespace engine {

// An operation that is not valid in the object's current state.
struct InvalidOperationError : std::logic_error {
    using std::logic_error::logic_error;
};
// An argument outside what the operation accepts.
struct ArgumentError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};
// A lookup of a key that is not present.
struct KeyNotFoundError : std::out_of_range {
    using std::out_of_range::out_of_range;
};
// Use of an absent or destroyed object.
struct NullReferenceError : std::logic_error {
    using std::logic_error::logic_error;
};
// A division by zero.
struct DivideByZeroError : std::domain_error {
    using std::domain_error::domain_error;
};

}  // namespace engine
