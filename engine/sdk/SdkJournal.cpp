/*
 * Turns each SDK call into one JSON line, appends it to a file and repeats it in the log. The path
 * is resolved and the file opened on the first write, then both are kept for the journal's
 * lifetime. One mutex guards the path, the file handle and the failure flag.
 */
#include "engine/sdk/SdkJournal.h"

#include <chrono>
#include <cstdio>
#include <system_error>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "engine/core/WallClock.h"
#include "engine/log/Log.h"
#include "engine/storage/DataFolder.h"

namespace engine::sdk {
namespace {

std::shared_ptr<SdkJournal>& SharedSlot() {
    static std::shared_ptr<SdkJournal> journal;
    return journal;
}

std::string UtcText(WallClock::TimePoint time) {
    const auto millis = std::chrono::time_point_cast<std::chrono::milliseconds>(time);
    const auto seconds = std::chrono::time_point_cast<std::chrono::seconds>(millis);
    // The part beyond whole seconds, padded to three digits: 1234007 ms is 1234 s and 7 ms,
    // printed as ".007".
    const auto fraction = (millis - seconds).count();
    return fmt::format("{:%Y-%m-%dT%H:%M:%S}.{:03}Z", seconds, fraction);
}

}  // namespace

SdkJournal::SdkJournal(std::filesystem::path file) : _file(std::move(file)) {}

SdkJournal::SdkJournal() = default;

SdkJournal::~SdkJournal() {
    if (_out)
        std::fclose(_out);
}

std::filesystem::path SdkJournal::Path() {
    std::lock_guard lock(_mutex);
    // Resolved once and kept, so changing the data folder afterwards does not move this journal.
    if (!_file)
        _file = DataFolder::Get() / FileName;
    return *_file;
}

std::string SdkJournal::Write(std::string_view sdk, std::string_view call, const Json& args) {
    Json entry = Json::object();
    entry["time"] = UtcText(WallClock::UtcNow());
    entry["sdk"] = std::string(sdk);
    entry["call"] = std::string(call);
    entry["args"] = args.is_null() ? Json::object() : args;
    std::string line = DumpJson(entry);

    // Path() locks _mutex itself, so it must be called before the lock below; std::mutex cannot be
    // locked twice by one thread.
    const std::filesystem::path file = Path();
    {
        std::lock_guard lock(_mutex);
        if (!_out && !_openFailed) {
            std::error_code error;
            // A failure here is not reported separately, since the fopen that follows then fails
            // and is.
            if (file.has_parent_path())
                std::filesystem::create_directories(file.parent_path(), error);
            _out = std::fopen(file.string().c_str(), "a");
            if (!_out) {
                // Reported once; the calls still reach the log.
                _openFailed = true;
                Log::Error(fmt::format("[SdkJournal] cannot open {} for writing", file.string()));
            }
        }
        if (_out) {
            std::fputs(line.c_str(), _out);
            std::fputc('\n', _out);
            // Flushed per line, so the file is current while the game runs and earlier lines
            // survive a crash of the process.
            std::fflush(_out);
        }
    }
    Log::Info(fmt::format("[{}] {}", sdk, line));
    return line;
}

std::shared_ptr<SdkJournal> SdkJournal::Shared() {
    auto& slot = SharedSlot();
    if (!slot)
        slot = std::make_shared<SdkJournal>();
    return slot;
}

// SDKs already built hold their own pointer to the previous journal and go on writing there.
void SdkJournal::UseShared(std::shared_ptr<SdkJournal> journal) {
    SharedSlot() = std::move(journal);
}

std::string SdkJournal::MaskSecret(std::string_view secret) {
    if (secret.empty())
        return {};
    // With eight characters or fewer, the last four would give away at least half; "abcdefghij"
    // becomes "***ghij".
    if (secret.size() <= 8)
        return "***";
    return "***" + std::string(secret.substr(secret.size() - 4));
}

}  // namespace engine::sdk
