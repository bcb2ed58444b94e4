/*
 * Filters log messages by threshold and writes those that pass to the engine log. Each public
 * level method tests Passes and then hands over to ShowLog, which checks the process-wide switch,
 * assembles the text and picks the log channel. The threshold test lives in the callers, so a
 * direct call to ShowLog bypasses it.
 */
#include "runtime/log/TavLog.h"

#include <stdexcept>
#include <utility>

#include "engine/log/Log.h"

namespace TavloLog {

TavLog::TavLog(std::string componentName, DebugLevels debugLevel)
    : DebugLevel(debugLevel), _componentName(std::move(componentName)) {}

std::string TavLog::ComponentName() const {
    if (_componentName.empty())
        return {};
    return "[" + _componentName + "] ";
}

void TavLog::SetComponentName(std::string componentName) {
    _componentName = std::move(componentName);
}

void TavLog::Debug(std::string_view log, std::string_view prefix) const {
    if (Passes(DebugLevels::Debug))
        ShowLog(log, DebugLevels::Debug, prefix);
}

void TavLog::Info(std::string_view log, std::string_view prefix) const {
    // With a threshold of Warning (20), Info (10) is dropped because 20 <= 10 is false.
    if (Passes(DebugLevels::Info))
        ShowLog(log, DebugLevels::Info, prefix);
}

void TavLog::Warning(std::string_view log, std::string_view prefix) const {
    if (Passes(DebugLevels::Warning))
        ShowLog(log, DebugLevels::Warning, prefix);
}

void TavLog::Error(std::string_view log, std::string_view prefix) const {
    if (Passes(DebugLevels::Error))
        ShowLog(log, DebugLevels::Error, prefix);
}

void TavLog::ShowLog(std::string_view log, DebugLevels level, std::string_view prefix) const {
    // Nothing is shown outside debug mode, so nothing is put together either.
    if (!IsDebugModeOn)
        return;
    // Name "Shop", prefix "Buy" and text "ok" give "[Shop] [Buy]: ok"; with neither name nor
    // prefix the line begins with the colon.
    std::string message = ComponentName();
    if (!prefix.empty()) {
        message += '[';
        message += prefix;
        message += ']';
    }
    message += ": ";
    message += log;

    switch (level) {
        case DebugLevels::Debug:
            // Debug shares the warning channel, so the tag is what tells it apart from a real
            // warning.
            engine::Log::Write(engine::LogType::Warning, "[DEBUG] " + message);
            break;
        case DebugLevels::Info:
            engine::Log::Write(engine::LogType::Log, message);
            break;
        case DebugLevels::Warning:
            engine::Log::Write(engine::LogType::Warning, message);
            break;
        case DebugLevels::Exception:
            // Recorded as an exception entry carrying the message; nothing is thrown.
            engine::Log::Exception(std::runtime_error(message));
            break;
        case DebugLevels::Error:
        case DebugLevels::Special:
            engine::Log::Write(engine::LogType::Error, message);
            break;
        case DebugLevels::None:
            break;
    }
}

}  // namespace TavloLog
