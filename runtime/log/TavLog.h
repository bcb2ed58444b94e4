#pragma once
// A per-class logger: every message carries the owner's name and is written to the platform log
// channel of its level, provided the process-wide debug switch is on and the level reaches the
// logger's threshold.

#include <string>
#include <string_view>

#include "runtime/log/DebugLevels.h"

namespace TavloLog {

class TavLog {
public:
    // Master switch for every logger in the process. Off at start, so a build runs silent until a
    // developer turns it on; tests reset it to false.
    static inline bool IsDebugModeOn = false;

    // The threshold: a message is emitted only if its level is at least this value.
    DebugLevels DebugLevel;

    TavLog(std::string componentName, DebugLevels debugLevel);

    // "[name] " for a named logger, empty for an unnamed one.
    std::string ComponentName() const;
    void SetComponentName(std::string componentName);

    // Whether a message of `level` would be shown: callers that put a message together test it
    // first, so a silent logger costs no text.
    bool Shows(DebugLevels level) const { return IsDebugModeOn && Passes(level); }

    void Debug(std::string_view log, std::string_view prefix = "") const;
    void Info(std::string_view log, std::string_view prefix = "") const;
    void Warning(std::string_view log, std::string_view prefix = "") const;
    void Error(std::string_view log, std::string_view prefix = "") const;

protected:
    // The emitter behind every level, including Exception and Special, which have no public
    // operation of their own; extensions reach them through here. It does not apply the threshold:
    // the public operations test it before any message is built.
    void ShowLog(std::string_view log, DebugLevels level, std::string_view prefix) const;

private:
    bool Passes(DebugLevels level) const { return static_cast<int>(DebugLevel) <= static_cast<int>(level); }

    std::string _componentName;
};

}  // namespace TavloLog
