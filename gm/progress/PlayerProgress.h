#pragma once
// One timed step of the game ("GameStart", a level such as L001, or any name): how often it was
// finished, how many seconds it took in all, and whether it succeeded.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace TavloGM {

// A pausable stopwatch on the frame clock's real time (simulated in test worlds).
class ProgressStopwatch {
public:
    void Start();
    void Stop();
    void Reset();
    bool IsRunning() const { return _running; }
    double ElapsedSeconds() const;

private:
    static double Now();
    bool _running = false;
    double _startedAt = 0;
    double _accumulated = 0;
};

class PlayerProgress {
public:
    std::string stepName;
    std::int32_t stepCount = 0;
    std::int32_t stepDuration = 0;
    std::int32_t status = 0;

    // A stopped step without a name.
    PlayerProgress() = default;
    // A step whose stopwatch is running.
    explicit PlayerProgress(std::string name);

    void Pause();
    void Resume();
    // Adds the stopwatch's seconds (rounded half to even) to stepDuration and resets it.
    void SaveDuration();
    void Finalize(std::int32_t targetStatus);
    // The step's name followed by its status ("L0011").
    std::string Key() const { return stepName + std::to_string(status); }
    bool IsRunning() const { return _stopwatch.IsRunning(); }

private:
    ProgressStopwatch _stopwatch;
};

// JSON form: exactly "stepName", "stepCount", "stepDuration", "status", in this order.
void to_json(nlohmann::ordered_json& json, const PlayerProgress& progress);
void from_json(const nlohmann::ordered_json& json, PlayerProgress& progress);
void to_json(nlohmann::json& json, const PlayerProgress& progress);
void from_json(const nlohmann::json& json, PlayerProgress& progress);

}  // namespace TavloGM
