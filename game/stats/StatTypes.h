#pragma once
// What every stat shares besides its base class: the failure raised when a stat is asked for a value
// type it does not hold, and the readable names of value types used in messages.

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "runtime/datetime/DateTime.h"

namespace Orvane::Plugins::OrvStats::Models {

// A stat was read or written as a type other than its own, or a stored entry has a type the store
// cannot handle.
struct InvalidCastError : std::logic_error {
    using std::logic_error::logic_error;
};

// "int", "bool", "float", "long", "DateTime", "string", or the demangled name for any other type.
inline std::string StatTypeName(std::type_index type) {
    if (type == typeid(std::int32_t))
        return "int";
    if (type == typeid(bool))
        return "bool";
    if (type == typeid(float))
        return "float";
    if (type == typeid(std::int64_t))
        return "long";
    if (type == typeid(TavloUtils::DateTime))
        return "DateTime";
    if (type == typeid(std::string))
        return "string";
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

template <typename T>
std::string StatTypeName() {
    return StatTypeName(std::type_index(typeid(T)));
}

}  // namespace Orvane::Plugins::OrvStats::Models
