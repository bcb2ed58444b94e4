#pragma once
// Typed key/value settings kept in one SQLite database file (or in memory, for tests and fallbacks).
//
// A key holds one value of one type: int, float or string. Setting a key replaces whatever it held,
// of any type; reading it as another type gives the caller's default. Every Set is committed to the
// database at once (write-ahead log, no sync), so reads see it immediately and it survives the
// process dying; Save() additionally syncs the log and folds it into the database file so the
// values also survive a power loss.
//
// A damaged or unreadable database file is moved aside (renamed with ".corrupt-<timestamp>") with a
// logged error and a fresh database is used; the store never throws.

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SettingsStore {
public:
    // An in-memory store: nothing is written to disk.
    SettingsStore();
    // A store kept in the given file, created (with its folder) when missing.
    explicit SettingsStore(std::filesystem::path file);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The database file; empty for an in-memory store.
    const std::filesystem::path& Path() const { return _path; }
    // Whether values live only in memory (by request, or because the file could not be used).
    bool IsInMemory() const;

    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Makes every write so far durable on disk. Returns false (with a logged error) if it could not.
    bool Save();

private:
    class Statement;
    struct Connection;

    // Opening and recovery may run from a read, so they count as const: they replace the medium,
    // not the values the caller sees.
    bool OpenFile() const;
    bool OpenMemory() const;
    void MoveDamagedFileAside(const std::string& reason) const;
    // Called after a statement failed: a database found damaged while running is replaced too.
    void HandleFailure(int code, const char* operation, std::string_view key) const;
    template <typename Extract>
    auto Read(std::string_view key, const char* operation, Extract&& extract) const
        -> decltype(extract(static_cast<sqlite3_stmt*>(nullptr)));
    template <typename Bind>
    void Write(std::string_view key, const char* operation, Bind&& bind);

    std::filesystem::path _path;
    mutable std::recursive_mutex _mutex;
    mutable std::unique_ptr<Connection> _connection;
    mutable bool _memory = false;
};

}  // namespace engine
