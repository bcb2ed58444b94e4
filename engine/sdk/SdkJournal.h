#pragma once
// The record the desktop SDKs keep of what the game asked of them: every call with its arguments as
// one JSON line, appended to a file in the data folder and written to the log. On a phone the real
// SDKs do the work; on desktop the journal is how a developer sees what they would have been told.

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "engine/json/Json.h"

namespace engine::sdk {

class SdkJournal {
public:
    // The journal's file name inside the data folder.
    static constexpr std::string_view FileName = "sdk-journal.jsonl";

    // A journal appending to `file` (created with its folder on the first write).
    explicit SdkJournal(std::filesystem::path file);
    // A journal in the data folder, resolved on the first write so a folder chosen later is used.
    SdkJournal();
    ~SdkJournal();
    SdkJournal(const SdkJournal&) = delete;
    SdkJournal& operator=(const SdkJournal&) = delete;

    // Appends {"time", "sdk", "call", "args"} as one line and logs it; returns the line written.
    std::string Write(std::string_view sdk, std::string_view call, const Json& args = Json::object());

    // The file written to (resolving the data folder when none was given).
    std::filesystem::path Path();

    // The journal the default desktop SDKs share.
    static std::shared_ptr<SdkJournal> Shared();
    // Replaces the shared journal; null goes back to the data folder's.
    static void UseShared(std::shared_ptr<SdkJournal> journal);

    // A secret shown only by its last four characters ("***Yc12"), for keys that must not be
    // written in the clear; short secrets are hidden completely.
    static std::string MaskSecret(std::string_view secret);

private:
    std::mutex _mutex;
    std::optional<std::filesystem::path> _file;
    std::FILE* _out = nullptr;
    bool _openFailed = false;
};

}  // namespace engine::sdk
