#pragma once
// What a run of the game left behind, read the way a developer would look at it: the service's
// SQLite database (read-only queries), the SDK journal in the data folder, and the device's stored
// settings; plus what the run showed while it played (the readiness gate's time on the session
// clock, the debug options' player id, the A/B assignment, the full bellies).

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/nomfare/GameApp.h"
#include "engine/base/ReadFile.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/json/Json.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "engine/sdk/AttributionSdk.h"
#include "engine/sdk/SdkJournal.h"
#include "engine/sdk/SocialSdk.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/DeviceSettings.h"
#include "game/options/SROptions.h"
#include "game/screens/InfoPanel.h"
#include "gm/core/TavGm.h"
#include "gm/core/TavGmConfig.h"
#include "gm/core/TavGmControllerBase.h"

namespace runrecords {

using Rows = std::vector<std::vector<std::string>>;

// Every row of a read-only query, each column as text (empty for NULL).
inline Rows Query(const std::filesystem::path& database, const std::string& sql) {
    Rows rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                const unsigned char* text = sqlite3_column_text(statement, i);
                row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
            }
            rows.push_back(std::move(row));
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

inline engine::Json ReadJsonFile(const std::filesystem::path& file) {
    return engine::ParseJson(engine::ReadFile(file).value_or("")).value_or(engine::Json());
}

// The journal's calls, in order, as {"sdk", "call", "args"} objects.
inline std::vector<engine::Json> Journal(const std::filesystem::path& dataFolder) {
    std::vector<engine::Json> calls;
    std::ifstream in(dataFolder / engine::sdk::SdkJournal::FileName);
    for (std::string line; std::getline(in, line);) {
        if (auto call = engine::ParseJson(line))
            calls.push_back(std::move(*call));
    }
    return calls;
}

// `member` of the arguments of each call of `sdk`.`call`, in order.
inline std::vector<std::string> JournalArgs(const std::vector<engine::Json>& calls, const std::string& sdk,
                                            const std::string& call, const std::string& member) {
    std::vector<std::string> found;
    for (const engine::Json& entry : calls) {
        if (engine::JsonGetString(entry, "sdk") != sdk || engine::JsonGetString(entry, "call") != call)
            continue;
        const engine::Json* args = engine::JsonFind(entry, "args");
        const engine::Json* value = args ? engine::JsonFind(*args, member) : nullptr;
        found.push_back(value ? engine::JsonText(*value) : std::string());
    }
    return found;
}

// A stored device setting of the data folder, as the next start reads it.
inline std::string StoredSetting(const std::filesystem::path& dataFolder, const std::string& key) {
    engine::DataFolder::Set(dataFolder);
    engine::DeviceSettings::Reset();
    std::string value = engine::DeviceSettings::HasKey(key) ? engine::DeviceSettings::GetString(key) : "";
    engine::DeviceSettings::Reset();
    return value;
}

inline int StoredInt(const std::filesystem::path& dataFolder, const std::string& key, int fallback) {
    engine::DataFolder::Set(dataFolder);
    engine::DeviceSettings::Reset();
    const int value = engine::DeviceSettings::GetInt(key, fallback);
    engine::DeviceSettings::Reset();
    return value;
}

// Each run is a fresh process for the SDKs: their state and the journal they write to (the one of
// the run's data folder) start anew.
inline void FreshSdks() {
    engine::sdk::SdkJournal::UseShared(nullptr);
    engine::sdk::GameAnalyticsSdk::Use(nullptr);
    engine::sdk::EngineAnalyticsSdk::Use(nullptr);
    engine::sdk::AttributionSdk::Use(nullptr);
    engine::sdk::SocialSdk::Use(nullptr);
}

// What a run showed while it played.
struct Seen {
    double gateOpenedAt = -1;  // the session clock when the readiness gate opened
    double lastFrameAt = 0;    // the session clock at the last frame, when the game quit
    std::string playerIdText;  // the debug options' "PlayerId" at the end
    int abTestId = -1;
    int abTestGroup = -1;
    int fullBellies = 0;
    bool timedOut = false;

    // The active time the session reporting measured: from the gate opening to the quit.
    double ActiveSeconds() const { return lastFrameAt - gateOpenedAt; }
};

// Runs the game with `options`, watching it through the frame observer; `stop` (optional) ends
// the run early once it returns true. Gives up after `limit` of wall-clock time.
inline int RunAndWatch(nomfare::GameOptions options, Seen& seen, std::function<bool()> stop = {},
                       std::chrono::seconds limit = std::chrono::seconds(240)) {
    FreshSdks();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool subscribed = false;
    engine::EventToken token{};
    options.onFrame = [&](engine::World& world, long long) {
        if (!subscribed) {
            subscribed = true;
            token = Game::Scripts::UI::InfoPanel::InfoPanelSet.Add([&seen](Game::Scripts::UI::InfoType type) {
                if (type == Game::Scripts::UI::InfoType::CapacityFull)
                    ++seen.fullBellies;
            });
        }
        const double now = engine::Time::RealtimeSinceStartup();
        if (seen.gateOpenedAt < 0 && TavloGM::TavGmControllerBase::IsInitialized())
            seen.gateOpenedAt = now;
        seen.lastFrameAt = now;
        seen.playerIdText = Game::Options::SROptions::PlayerIdText();
        if (const auto& config = TavloGM::TavGm::Config()) {
            seen.abTestId = config->AbTestId();
            seen.abTestGroup = config->AbTestGroup();
        }
        if (std::chrono::steady_clock::now() > deadline) {
            seen.timedOut = true;
            world.RequestQuit();
        }
        if (stop && stop())
            world.RequestQuit();
    };
    const int status = nomfare::RunGame(options);
    Game::Scripts::UI::InfoPanel::InfoPanelSet.Remove(token);
    FreshSdks();
    return status;
}

}  // namespace runrecords
