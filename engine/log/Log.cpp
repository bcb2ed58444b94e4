#include "engine/log/Log.h"

#include <algorithm>
#include <cstdio>

namespace engine {
namespace {

using Outlets = std::vector<std::shared_ptr<LogSink>>;

struct Channels {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
    std::shared_ptr<LogSink> terminal = std::make_shared<TerminalSink>();
    bool terminalEnabled = true;
    // Where a line goes: the sinks, then the terminal when it is on. Made anew whenever they
    // change and never changed in place, so a write holds the list it began with (a sink added or
    // removed meanwhile, even by a sink, disturbs no write) and takes it without a copy.
    std::shared_ptr<const Outlets> outlets;

    Channels() { Remake(); }
    // Called with the mutex held.
    void Remake() {
        auto next = std::make_shared<Outlets>(sinks);
        if (terminalEnabled)
            next->push_back(terminal);
        outlets = std::move(next);
    }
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
    std::shared_ptr<const Outlets> outlets;
    {
        std::lock_guard lock(state.mutex);
        outlets = state.outlets;
    }
    if (!outlets || outlets->empty())
        return;
    // The entry handed to the sinks keeps its text's storage from line to line, so writing a line
    // allocates nothing once lines of that length have been written. A sink that writes a line of
    // its own meanwhile gets an entry of its own.
    thread_local LogEntry reused;
    thread_local bool inUse = false;
    if (inUse) {
        const LogEntry entry{type, std::string(message)};
        for (const auto& sink : *outlets)
            sink->Write(entry);
        return;
    }
    inUse = true;
    struct Release {
        ~Release() { inUse = false; }
    } release;
    reused.type = type;
    reused.message.assign(message);
    for (const auto& sink : *outlets)
        sink->Write(reused);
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
    state.Remake();
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    std::erase(state.sinks, sink);
    state.Remake();
}

void Log::SetTerminalEnabled(bool enabled) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.terminalEnabled = enabled;
    state.Remake();
}

bool Log::TerminalEnabled() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.terminalEnabled;
}

}  // namespace engine
