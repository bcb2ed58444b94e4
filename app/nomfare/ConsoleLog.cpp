/*
 * Swaps the engine's plain terminal output for a filtered console sink and a log file, and puts
 * the terminal setting back on destruction.
 */
#include "app/nomfare/ConsoleLog.h"

#include <string_view>
#include <system_error>

namespace nomfare {

bool ConsoleSink::ShownByDefault(const engine::LogEntry& entry) {
    // Matches at the start alone: "nomfare: paused" is shown, "saved nomfare: x" is not.
    return entry.type != engine::LogType::Log || std::string_view(entry.message).rfind("nomfare:", 0) == 0;
}

void ConsoleSink::Write(const engine::LogEntry& entry) {
    if (_verbose || ShownByDefault(entry))
        std::fprintf(_out, "[%s] %s\n", engine::LogTypeName(entry.type), entry.message.c_str());
}

ConsoleLog::ConsoleLog(const std::filesystem::path& dataFolder, bool verbose)
    : _terminalWasEnabled(engine::Log::TerminalEnabled()), _console(std::make_shared<ConsoleSink>(verbose)) {
    // Turned off first, or shown lines could reach the terminal twice.
    engine::Log::SetTerminalEnabled(false);
    engine::Log::AddSink(_console);
    // One run's lines a file: the run before is kept beside it, so the files never grow without end.
    std::error_code ec;
    std::filesystem::create_directories(dataFolder, ec);
    // Has to precede opening the new file under the same name. A first run has nothing to rename,
    // and that error is ignored.
    std::filesystem::rename(dataFolder / FileName, dataFolder / PreviousFileName, ec);
    _file = std::make_shared<engine::FileSink>((dataFolder / FileName).string());
    if (_file->IsOpen())
        engine::Log::AddSink(_file);
    else
        engine::Log::Warningf("nomfare: cannot write the log file {}", (dataFolder / FileName).string());
}

ConsoleLog::~ConsoleLog() {
    if (_file->IsOpen())
        engine::Log::RemoveSink(_file);
    engine::Log::RemoveSink(_console);
    engine::Log::SetTerminalEnabled(_terminalWasEnabled);
}

}  // namespace nomfare
