/*
 * Times named steps and converts them to and from JSON. A stopwatch gathers seconds across pauses,
 * SaveDuration moves them into stepDuration as whole seconds, and only that total is written out,
 * so time still on the stopwatch is not in the JSON unless it is saved first.
 */
#include "gm/progress/PlayerProgress.h"

#include <chrono>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace TavloGM {

// Uses the engine's clock while a world exists and the steady clock otherwise. The two need not
// share a zero point, hence the guards against negative spans.
double ProgressStopwatch::Now() {
    if (engine::World::CurrentOrNull() != nullptr)
        return engine::Time::RealtimeSinceStartup();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void ProgressStopwatch::Start() {
    // Starting again would move _startedAt and lose the span already running.
    if (_running)
        return;
    _running = true;
    _startedAt = Now();
}

void ProgressStopwatch::Stop() {
    if (!_running)
        return;
    // A clock that went backwards (another world's) adds nothing rather than a negative span.
    _accumulated += std::max(0.0, Now() - _startedAt);
    _running = false;
}

void ProgressStopwatch::Reset() {
    _running = false;
    _accumulated = 0;
}

double ProgressStopwatch::ElapsedSeconds() const {
    return _accumulated + (_running ? std::max(0.0, Now() - _startedAt) : 0.0);
}

PlayerProgress::PlayerProgress(std::string name) : stepName(std::move(name)) {
    _stopwatch.Start();
}

void PlayerProgress::Pause() {
    _stopwatch.Stop();
}

void PlayerProgress::Resume() {
    _stopwatch.Start();
}

// Leaves the stopwatch stopped at zero, so a caller that wants to go on timing must call Resume. A
// span of 2.5 seconds adds 2, one of 3.5 adds 4.
void PlayerProgress::SaveDuration() {
    _stopwatch.Stop();
    stepDuration += static_cast<std::int32_t>(std::nearbyint(_stopwatch.ElapsedSeconds()));
    _stopwatch.Reset();
}

void PlayerProgress::Finalize(std::int32_t targetStatus) {
    status = targetStatus;
    // Stands for one finish; merging equal steps adds these counts up.
    stepCount = 1;
    SaveDuration();
}

namespace {

template <typename Json>
void Write(Json& json, const PlayerProgress& progress) {
    json = Json::object();
    json["stepName"] = progress.stepName;
    json["stepCount"] = progress.stepCount;
    json["stepDuration"] = progress.stepDuration;
    json["status"] = progress.status;
}

template <typename Json>
std::int32_t ReadInt(const Json& json, const char* name) {
    const auto found = json.find(name);
    if (found == json.end() || !found->is_number_integer())
        return 0;
    return static_cast<std::int32_t>(found->template get<std::int64_t>());
}

template <typename Json>
void Read(const Json& json, PlayerProgress& progress) {
    // Starting from a fresh object gives missing or mistyped fields their defaults and leaves the
    // stopwatch stopped.
    progress = PlayerProgress();
    if (!json.is_object())
        return;
    if (const auto name = json.find("stepName"); name != json.end() && name->is_string())
        progress.stepName = name->template get<std::string>();
    progress.stepCount = ReadInt(json, "stepCount");
    progress.stepDuration = ReadInt(json, "stepDuration");
    progress.status = ReadInt(json, "status");
}

}  // namespace

void to_json(nlohmann::ordered_json& json, const PlayerProgress& progress) {
    Write(json, progress);
}
void from_json(const nlohmann::ordered_json& json, PlayerProgress& progress) {
    Read(json, progress);
}
void to_json(nlohmann::json& json, const PlayerProgress& progress) {
    Write(json, progress);
}
void from_json(const nlohmann::json& json, PlayerProgress& progress) {
    Read(json, progress);
}

}  // namespace TavloGM
