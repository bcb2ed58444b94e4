#pragma once
// The game's log outlets for a run from the command line: every line goes to the log file in the
// data folder; the terminal shows only what a person running the game wants to read (warnings,
// errors and the game's own "nomfare:" lines), or everything with --verbose.

#include <cstdio>
#include <filesystem>
#include <memory>

#include "engine/log/Log.h"

namespace nomfare {

// Writes the entries a person wants to read to a stream (stderr), the way the terminal sink does.
class ConsoleSink : public engine::LogSink {
public:
    explicit ConsoleSink(bool verbose, std::FILE* out = stderr) : _verbose(verbose), _out(out) {}
    void Write(const engine::LogEntry& entry) override;
    // Warnings, errors and exceptions, and the game's own lines; trace lines are left to the file.
    static bool ShownByDefault(const engine::LogEntry& entry);

private:
    bool _verbose;
    std::FILE* _out;
};

// Puts the console and the log file in place of the plain terminal for as long as it lives.
class ConsoleLog {
public:
    static constexpr const char* FileName = "nomfare.log";
    static constexpr const char* PreviousFileName = "nomfare.previous.log";
    ConsoleLog(const std::filesystem::path& dataFolder, bool verbose);
    ~ConsoleLog();
    ConsoleLog(const ConsoleLog&) = delete;
    ConsoleLog& operator=(const ConsoleLog&) = delete;

private:
    bool _terminalWasEnabled;
    std::shared_ptr<engine::LogSink> _console;
    std::shared_ptr<engine::FileSink> _file;
};

}  // namespace nomfare
