#include "gm/reporting/SentSessionData.h"

#include <charconv>
#include <cstddef>
#include <string_view>
#include <utility>

#include "gm/reporting/SessionJson.h"

namespace TavloGM::Models::UpdateSession {
void to_json(engine::Json& json, const SentSessionData& data) {
    json = engine::Json::object();
    json["k"] = data.k;
    json["d"] = data.d;
    json["i"] = data.i;
}

void from_json(const engine::Json& json, SentSessionData& data) {
    data.k = StringMember(json, "k");
    data.d = static_cast<std::int32_t>(engine::JsonGetInt(json, "d", 0));
    data.i = StringMember(json, "i");
}

void to_json(engine::Json& json, const SentSessionDataContainer& container) {
    json = engine::Json::object();
    json["impressionDataList"] = container.impressionDataList;
}

namespace {

// Whether the text is plain ASCII, whose JSON form the writer below puts down itself.
bool IsAscii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// A JSON string as the JSON library writes it for ASCII text: quote and backslash escaped, the
// control characters as their short escapes or \u00xx in lower-case hexadecimal, the rest as is.
void AppendAsciiString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += "\\u00";
                    out += kHex[(static_cast<unsigned char>(c) >> 4) & 0xF];
                    out += kHex[static_cast<unsigned char>(c) & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

}  // namespace

std::string SentSessionDataContainer::ToJsonText() const {
    std::string text;
    WriteJsonText(text);
    return text;
}

void SentSessionDataContainer::WriteJsonText(std::string& out) const {
    out.clear();
    // Text beyond ASCII goes through the JSON library, which also mends broken UTF-8; ASCII text is
    // written here, to the same bytes, without building a document first.
    for (const SentSessionData& slice : impressionDataList) {
        if (!IsAscii(slice.k) || !IsAscii(slice.i)) {
            out = engine::DumpJson(engine::Json(*this));
            return;
        }
    }
    out += R"({"impressionDataList":[)";
    char number[16];
    for (std::size_t n = 0; n < impressionDataList.size(); ++n) {
        const SentSessionData& slice = impressionDataList[n];
        if (n > 0)
            out += ',';
        out += R"({"k":)";
        AppendAsciiString(out, slice.k);
        out += R"(,"d":)";
        const auto written = std::to_chars(number, number + sizeof number, slice.d);
        out.append(number, written.ptr);
        out += R"(,"i":)";
        AppendAsciiString(out, slice.i);
        out += '}';
    }
    out += "]}";
}

std::optional<SentSessionDataContainer> SentSessionDataContainer::FromJsonText(std::string_view text) {
    auto items = ReadItemList<SentSessionData>(text, "impressionDataList");
    if (!items)
        return std::nullopt;
    SentSessionDataContainer container;
    container.impressionDataList = std::move(*items);
    return container;
}

}  // namespace TavloGM::Models::UpdateSession
