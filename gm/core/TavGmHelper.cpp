/*
 * Decides what a service answer means. GetServerResult and RejectsSizeOrForm both parse the body,
 * look up "ServerReturnCode" and pass it through ParseInt32, so a code sent as a number or as text
 * is treated alike. Failures are logged by GetServerResult only.
 */
#include "gm/core/TavGmHelper.h"

#include <charconv>
#include <string>

namespace TavloGM {
namespace {

// The whole trimmed text must be one integer that fits Int: " 42 " gives 42, while "4x", "1.0" and
// blank text give nothing.
template <typename Int>
std::optional<Int> ParseText(const std::string& text) {
    // Leading and trailing white space is tolerated, as the usual integer parsers do.
    std::size_t begin = text.find_first_not_of(" \t\r\n");
    std::size_t end = text.find_last_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return std::nullopt;
    const char* first = text.data() + begin;
    const char* last = text.data() + end + 1;
    // from_chars accepts a minus sign but not a plus. A lone "+" leaves an empty range, which it
    // reports as an error.
    if (*first == '+')
        ++first;
    Int value{};
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // The error code covers text without digits and overflow; the pointer check catches characters
    // left after the number.
    if (ec != std::errc() || ptr != last)
        return std::nullopt;
    return value;
}

}  // namespace

TavloLog::TavLog& TavGmHelper::Log() {
    static TavloLog::TavLog log("TavGmHelper", TavloLog::DebugLevels::Debug);
    return log;
}

std::optional<std::int32_t> TavGmHelper::ParseInt32(const engine::Json& value) {
    return ParseText<std::int32_t>(engine::JsonText(value));
}

std::optional<std::int64_t> TavGmHelper::ParseInt64(const engine::Json& value) {
    return ParseText<std::int64_t>(engine::JsonText(value));
}

bool TavGmHelper::RejectsSizeOrForm(int status, std::string_view responseText) {
    // The status alone decides, so the body of a 413 need not be JSON.
    if (status == 413)
        return true;
    const std::optional<engine::Json> parsed = engine::ParseJson(responseText);
    if (!parsed || !parsed->is_object())
        return false;
    const engine::Json* code = engine::JsonFind(*parsed, "ServerReturnCode");
    return code != nullptr && ParseInt32(*code) == InvalidRequestCode;
}

bool TavGmHelper::GetServerResult(std::string_view responseText, std::optional<engine::Json>& result) {
    result.reset();
    // Blank text skips the parser and ends in the missing-code error below.
    const bool blank = responseText.find_first_not_of(" \t\r\n") == std::string_view::npos;
    if (!blank) {
        engine::JsonError why;
        std::optional<engine::Json> parsed = engine::ParseJson(responseText, &why);
        if (!parsed) {
            if (!why.field.empty())
                Log().Error("Response refused: " + why.Describe());
            Log().Error("Response CAN NOT be parsed: " + std::string(responseText));
            return false;
        }
        // An array or a bare value leaves the result empty and is then reported as having no code.
        // An object is handed back even when its code means failure.
        if (parsed->is_object())
            result = std::move(parsed);
    }
    const engine::Json* code = result ? engine::JsonFind(*result, "ServerReturnCode") : nullptr;
    // In the log, -1 means no code was found and 0 means one that is not an integer; the raw text
    // added below shows what was sent.
    int parsedCode = -1;
    if (code != nullptr) {
        const auto number = ParseInt32(*code);
        if (number && *number == 0)
            return true;
        parsedCode = number.value_or(0);
    }
    std::string message = "Server Error! ServerReturnCode: " + std::to_string(parsedCode);
    if (code != nullptr)
        message += " result[\"ServerReturnCode\"] = " + engine::JsonText(*code);
    Log().Error(message);
    return false;
}

}  // namespace TavloGM
