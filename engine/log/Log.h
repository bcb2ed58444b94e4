#pragma once
// The platform's log channels (ordinary, warning, error, exception) and the sinks they go to.

#include <exception>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace engine {

enum class LogType { Log = 0, Warning = 1, Error = 2, Exception = 3 };

const char* LogTypeName(LogType type);

struct LogEntry {
    LogType type = LogType::Log;
    std::string message;
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(const LogEntry& entry) = 0;
};

// Writes every entry to stderr, one line each, with the channel in front.
class TerminalSink : public LogSink {
public:
    void Write(const LogEntry& entry) override;
};

// Appends every entry to a file (created if missing); flushed per line so a crash loses nothing.
class FileSink : public LogSink {
public:
    explicit FileSink(const std::string& path);
    ~FileSink() override;
    bool IsOpen() const { return _file != nullptr; }
    void Write(const LogEntry& entry) override;

private:
    std::FILE* _file = nullptr;
};

// Keeps every entry in memory, for tests that read what was logged.
class CaptureSink : public LogSink {
public:
    void Write(const LogEntry& entry) override;
    std::vector<LogEntry> Entries() const;
    // Whether some entry of the given type (any type when omitted) contains the text.
    bool Contains(std::string_view text) const;
    bool Contains(LogType type, std::string_view text) const;
    std::size_t Count(LogType type, std::string_view text = {}) const;
    void Clear();

private:
    mutable std::mutex _mutex;
    std::vector<LogEntry> _entries;
};

// Class-level front door of the log channels.
class Log {
public:
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Exception(std::string_view message);
    static void Exception(const std::exception& error);
    static void Write(LogType type, std::string_view message);

    // Formatted lines, formatted into a buffer on the stack: a line of up to 500 characters
    // allocates nothing on its way to the sinks.
    template <typename... Args>
    static void Infof(fmt::format_string<Args...> format, Args&&... args) {
        Writef(LogType::Log, format, std::forward<Args>(args)...);
    }
    template <typename... Args>
    static void Warningf(fmt::format_string<Args...> format, Args&&... args) {
        Writef(LogType::Warning, format, std::forward<Args>(args)...);
    }
    template <typename... Args>
    static void Errorf(fmt::format_string<Args...> format, Args&&... args) {
        Writef(LogType::Error, format, std::forward<Args>(args)...);
    }
    template <typename... Args>
    static void Writef(LogType type, fmt::format_string<Args...> format, Args&&... args) {
        fmt::memory_buffer line;
        fmt::format_to(std::back_inserter(line), format, std::forward<Args>(args)...);
        Write(type, std::string_view(line.data(), line.size()));
    }

    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
    // Whether the terminal sink that every process starts with is attached.
    static void SetTerminalEnabled(bool enabled);
    static bool TerminalEnabled();
};

}  // namespace engine
