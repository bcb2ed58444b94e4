#pragma once
// Locale-independent conversion between floating-point numbers and text, with the interface of
// `<charconv>`'s std::from_chars / std::to_chars. It forwards to them where the standard library
// converts floating-point numbers (__cpp_lib_to_chars); the libc++ of the WebAssembly toolchain
// converts only integers, and there the C library does the work under the same rules: no leading
// '+' or spaces, "fixed" text without an exponent, the shortest text that reads back to the same
// value when no precision is given. That second implementation is engine::floatchars::FromChars /
// ToChars on every platform, so the desktop tests check it too.

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>
#include <version>

namespace engine {
namespace floatchars {

// The length of the longest prefix of [first, last) that is a number in `format`; 0 if none.
inline std::size_t NumberLength(const char* first, const char* last, std::chars_format format) {
    const char* p = first;
    if (p != last && *p == '-')
        ++p;
    auto word = [&](const char* text) {
        const std::size_t n = std::strlen(text);
        if (static_cast<std::size_t>(last - p) < n)
            return false;
        for (std::size_t i = 0; i < n; ++i)
            if ((p[i] | 0x20) != text[i])
                return false;
        return true;
    };
    if (word("infinity"))
        return static_cast<std::size_t>(p + 8 - first);
    if (word("inf") || word("nan"))
        return static_cast<std::size_t>(p + 3 - first);
    const char* digits = p;
    while (p != last && *p >= '0' && *p <= '9')
        ++p;
    bool any = p != digits;
    if (p != last && *p == '.') {
        const char* fraction = ++p;
        while (p != last && *p >= '0' && *p <= '9')
            ++p;
        any = any || p != fraction;
        if (!any)
            return 0;
    }
    if (!any)
        return 0;
    if (format != std::chars_format::fixed && p != last && (*p == 'e' || *p == 'E')) {
        const char* exponent = p + 1;
        if (exponent != last && (*exponent == '+' || *exponent == '-'))
            ++exponent;
        const char* start = exponent;
        while (exponent != last && *exponent >= '0' && *exponent <= '9')
            ++exponent;
        if (exponent != start)
            p = exponent;
    }
    return static_cast<std::size_t>(p - first);
}

template <typename T>
T Parse(const char* text, char** end) {
    if constexpr (std::is_same_v<T, float>)
        return std::strtof(text, end);
    else
        return std::strtod(text, end);
}

template <typename T>
std::to_chars_result Copy(char* first, char* last, const char* text, int length) {
    if (length < 0 || length > last - first)
        return {last, std::errc::value_too_large};
    std::memcpy(first, text, static_cast<std::size_t>(length));
    return {first + length, std::errc()};
}

template <typename T>
std::from_chars_result FromChars(const char* first, const char* last, T& value,
                                 std::chars_format format = std::chars_format::general) {
    const std::size_t length = NumberLength(first, last, format);
    if (length == 0)
        return {first, std::errc::invalid_argument};
    const std::string text(first, length);
    char* end = nullptr;
    errno = 0;
    const T parsed = Parse<T>(text.c_str(), &end);
    if (errno == ERANGE && std::isinf(parsed))
        return {first + length, std::errc::result_out_of_range};
    value = parsed;
    return {first + (end - text.c_str()), std::errc()};
}

template <typename T>
std::to_chars_result ToChars(char* first, char* last, T value, std::chars_format format, int precision) {
    char text[512];
    const char* spec = format == std::chars_format::scientific ? "%.*e"
                       : format == std::chars_format::fixed    ? "%.*f"
                                                               : "%.*g";
    const int length = std::snprintf(text, sizeof text, spec, precision, static_cast<double>(value));
    return Copy<T>(first, last, text, length);
}

// The shortest text that reads back as `value`, fixed or scientific, whichever is shorter.
template <typename T>
std::to_chars_result ToChars(char* first, char* last, T value) {
    if (!std::isfinite(value)) {
        const char* text =
            std::isnan(value) ? (std::signbit(value) ? "-nan" : "nan") : (value < 0 ? "-inf" : "inf");
        return Copy<T>(first, last, text, static_cast<int>(std::strlen(text)));
    }
    constexpr int kMaxDigits = std::is_same_v<T, float> ? 9 : 17;
    char scientific[64];
    int digits = 1;
    for (; digits < kMaxDigits; ++digits) {
        std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, static_cast<double>(value));
        if (Parse<T>(scientific, nullptr) == value)
            break;
    }
    std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, static_cast<double>(value));
    const int exponent = std::atoi(std::strchr(scientific, 'e') + 1);
    char fixed[512];
    std::snprintf(fixed, sizeof fixed, "%.*f", std::max(0, digits - 1 - exponent),
                  static_cast<double>(value));
    // printf's scientific form pads the exponent to two digits; so does `<charconv>`'s.
    const char* shorter = std::strlen(fixed) <= std::strlen(scientific) ? fixed : scientific;
    return Copy<T>(first, last, shorter, static_cast<int>(std::strlen(shorter)));
}

}  // namespace floatchars

#if defined(__cpp_lib_to_chars)

template <typename T>
std::from_chars_result FromChars(const char* first, const char* last, T& value,
                                 std::chars_format format = std::chars_format::general) {
    return std::from_chars(first, last, value, format);
}
template <typename T>
std::to_chars_result ToChars(char* first, char* last, T value) {
    return std::to_chars(first, last, value);
}
template <typename T>
std::to_chars_result ToChars(char* first, char* last, T value, std::chars_format format, int precision) {
    return std::to_chars(first, last, value, format, precision);
}

#else
using floatchars::FromChars;
using floatchars::ToChars;
#endif

}  // namespace engine
