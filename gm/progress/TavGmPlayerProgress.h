#pragma once
// Times the named steps of the game, collects the finished ones (aggregated by name and status),
// keeps them on the device until the service has accepted them and sends them in batches to
// "updatePlayerProgress". Levels are steps named "L" + three digits; the reporter keeps its own
// level counter, which advances on success, and times a one-off "GameStart" step from the first
// run until the first level starts.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/event/Event.h"
#include "engine/routine/Routine.h"
#include "gm/core/BatchLimit.h"
#include "gm/progress/PlayerProgress.h"
#include "runtime/log/TavLog.h"
#include "runtime/utils/SerializableDictionary.h"

namespace TavloGM {

class TavGmPlayerProgress {
public:
    struct PlayerProgressCollection {
        std::vector<PlayerProgress> ProgressList;
    };
    using ProgressDictionary = TavloUtils::SerializableDictionary<std::string, PlayerProgress>;

    static constexpr std::string_view PlayerProgressKey = "gmPlayerProgress";
    static constexpr std::string_view NonFinalizedPlayerProgressKey = "gmNonFinalizedPlayerProgress";
    static constexpr std::string_view RetryCoroutineKey = "gmRetrySendProgress";
    static constexpr std::string_view SendCoroutineKey = "gmSendProgress";
    static constexpr std::string_view GameStartKey = "gmProgressGameStart";
    static constexpr std::string_view ProgressLevel = "gmProgressLevel";
    static constexpr float RetryInterval = 10.0f;

    TavloLog::TavLog Log{"TavGm", TavloLog::DebugLevels::Debug};

    explicit TavGmPlayerProgress(bool persistentProgressEnabled);
    ~TavGmPlayerProgress();
    TavGmPlayerProgress(const TavGmPlayerProgress&) = delete;
    TavGmPlayerProgress& operator=(const TavGmPlayerProgress&) = delete;

    void StartProgress(const std::string& stepName);
    void StartProgress();
    void StartProgress(int level);
    // status: 0 the player failed, 1 succeeded, 2 failed but the level still advances.
    void StopProgress(const std::string& stepName, int status);
    void StopProgress(int status);
    void StopProgress(int level, int status);
    void PauseProgress(const std::string& stepName);
    void PauseProgress();
    void PauseProgress(int level);
    void ResumeProgress(const std::string& stepName);
    void ResumeProgress();
    void ResumeProgress(int level);
    // Sends every finished step.
    void SendProgress();

    // "L" + the level with at least three digits.
    static std::string LevelStepName(int level);
    // The collection's JSON text turned into the bare array of steps the service expects.
    static std::string ProgressArrayText(const std::string& collectionJson);

    const ProgressDictionary& Running() const { return _nonFinalizedProgressDictionary; }
    const ProgressDictionary& Finished() const { return _finalizedPlayerProgressDictionary; }
    const std::vector<PlayerProgress>& Waiting() const { return _waitingToBeSentProgressList; }
    bool IsTrackProgressActive() const { return _isTrackProgressActive; }
    int CurrentLevel() const { return ProgressLevelValue(); }

private:
    bool GameStartTracked() const;
    void SetGameStartTracked(bool value);
    int ProgressLevelValue() const;
    void SetProgressLevelValue(int value);

    void PauseAll();
    void ResumeAll();
    void AddFinalized(const PlayerProgress& progress);
    void StoreFinalized();
    void DeleteStoredProgress();
    engine::Routine SendRoutine(std::string text, std::vector<std::string> keys);

    ProgressDictionary _nonFinalizedProgressDictionary;
    ProgressDictionary _finalizedPlayerProgressDictionary;
    std::vector<PlayerProgress> _waitingToBeSentProgressList;
    bool _isTrackProgressActive = false;
    bool _isPersistent = false;
    bool _sendArrangedAfterInitialization = false;
    PlayerProgressCollection _playerProgressCollection;
    BatchLimit _batches;
    engine::EventToken _pauseToken;
    engine::EventToken _focusToken;
    // Scheduled actions check it, so none runs on a reporter that is gone.
    std::shared_ptr<TavGmPlayerProgress*> _self;
};

void to_json(nlohmann::ordered_json& json, const TavGmPlayerProgress::PlayerProgressCollection& collection);

}  // namespace TavloGM
