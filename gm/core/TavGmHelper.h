#pragma once
// Judges a service answer: whether it is a JSON object whose "ServerReturnCode" reads as 0, and
// whether it turns the request down for its size or form rather than for what it reports.

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/json/Json.h"
#include "runtime/log/TavLog.h"

namespace TavloGM {

class TavGmHelper {
public:
    // `result` receives the answer as an object, or nothing when the text is not a JSON object.
    // True only for an object whose "ServerReturnCode" text parses as the integer 0; every other
    // answer is logged as an error.
    static bool GetServerResult(std::string_view responseText, std::optional<engine::Json>& result);

    // The text form of a value parsed as a 32-bit integer (JSON integers and integer texts).
    static std::optional<std::int32_t> ParseInt32(const engine::Json& value);
    static std::optional<std::int64_t> ParseInt64(const engine::Json& value);

    // The service's return code for a request it could not read or whose fields are invalid.
    static constexpr std::int32_t InvalidRequestCode = 4;
    // True for HTTP 413 and for an answer with InvalidRequestCode: the request was too large or
    // not in a form the service reads, so its records are to be sent again in smaller requests,
    // never dropped. Logs nothing.
    static bool RejectsSizeOrForm(int status, std::string_view responseText);

    static TavloLog::TavLog& Log();
};

}  // namespace TavloGM
