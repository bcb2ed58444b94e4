#pragma once
// Percent-encoding for URLs and application/x-www-form-urlencoded bodies.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::net {

using FormFields = std::vector<std::pair<std::string, std::string>>;

// Every byte except the unreserved characters A-Z a-z 0-9 - . _ ~ becomes %XX (upper-case hex);
// a space is %20, which every form decoder reads back as a space.
std::string UrlEncode(std::string_view text);

// "name=value" pairs joined by '&', in the order given, names and values encoded.
std::string EncodeForm(const FormFields& fields);

}  // namespace engine::net
