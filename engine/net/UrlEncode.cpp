/*
 * Turns raw text into percent-encoded URL text and joins name/value pairs into a form body from
 * those encoded pieces.
 */
#include "engine/net/UrlEncode.h"

namespace engine::net {
namespace {

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string UrlEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Each byte becomes at most three characters, so the loop never reallocates.
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            // Byte 0xE9, for example, gives 'E' from its high four bits and '9' from its low four.
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0f]);
        }
    }
    return out;
}

std::string EncodeForm(const FormFields& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty())
            body.push_back('&');
        body += UrlEncode(name);
        body.push_back('=');
        body += UrlEncode(value);
    }
    return body;
}

}  // namespace engine::net
