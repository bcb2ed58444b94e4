#include "engine/log/Log.h"

#include <algorithm>
#include <cstdio>

namespace engine {
namespace {

struct Channels {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
    std::shared_ptr<LogSink> terminal = std::make_shared<TerminalSink>();
    bool terminalEnabled = true;
};

Channels& State() {
    static Channels channels;
    return channels;
}

}  // namespace

const char* LogTypeName(LogType type) {
    switch (type) {
        case LogType::Log:
            return "log";
        case LogType::Warning:
            return "warning";
        case LogType::Error:
            return "error";
        case LogType::Exception:
            return "exception";
    }
    return "log";
}

void TerminalSink::Write(const LogEntry& entry) {
    std::fprintf(stderr, "[%s] %s\n", LogTypeName(entry.type), entry.message.c_str());
}

FileSink::FileSink(const std::string& path) {
    _file = std::fopen(path.c_str(), "a");
}

FileSink::~FileSink() {
    if (_file)
        std::fclose(_file);
}

void FileSink::Write(const LogEntry& entry) {
    if (!_file)
        return;
    std::fprintf(_file, "[%s] %s\n", LogTypeName(entry.type), entry.message.c_str());
    std::fflush(_file);
}

void CaptureSink::Write(const LogEntry& entry) {
    std::lock_guard lock(_mutex);
    _entries.push_back(entry);
}

std::vector<LogEntry> CaptureSink::Entries() const {
    std::lock_guard lock(_mutex);
    return _entries;
}

bool CaptureSink::Contains(std::string_view text) const {
    std::lock_guard lock(_mutex);
    return std::any_of(_entries.begin(), _entries.end(),
                       [&](const LogEntry& e) { return e.message.find(text) != std::string::npos; });
}

bool CaptureSink::Contains(LogType type, std::string_view text) const {
    return Count(type, text) > 0;
}

std::size_t CaptureSink::Count(LogType type, std::string_view text) const {
    std::lock_guard lock(_mutex);
    return static_cast<std::size_t>(std::count_if(_entries.begin(), _entries.end(), [&](const LogEntry& e) {
        return e.type == type && e.message.find(text) != std::string::npos;
    }));
}

void CaptureSink::Clear() {
    std::lock_guard lock(_mutex);
    _entries.clear();
}

void Log::Write(LogType type, std::string_view message) {
    auto& state = State();
    std::vector<std::shared_ptr<LogSink>> sinks;
    {
        std::lock_guard lock(state.mutex);
        sinks = state.sinks;
        if (state.terminalEnabled)
            sinks.push_back(state.terminal);
    }
    LogEntry entry{type, std::string(message)};
    for (auto& sink : sinks)
        sink->Write(entry);
}

void Log::Info(std::string_view message) {
    Write(LogType::Log, message);
}
void Log::Warning(std::string_view message) {
    Write(LogType::Warning, message);
}
void Log::Error(std::string_view message) {
    Write(LogType::Error, message);
}
void Log::Exception(std::string_view message) {
    Write(LogType::Exception, message);
}
void Log::Exception(const std::exception& error) {
    Write(LogType::Exception, error.what());
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    std::erase(state.sinks, sink);
}

void Log::SetTerminalEnabled(bool enabled) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.terminalEnabled = enabled;
}

bool Log::TerminalEnabled() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.terminalEnabled;
}

}  // namespace engine
