/*
 * Follows steps from start to delivery. A running step sits in _nonFinalizedProgressDictionary;
 * stopping it moves it to _finalizedPlayerProgressDictionary, where equal results are summed, and
 * SendProgress posts a batch of those. While a request is under way, newly finished steps wait in
 * _waitingToBeSentProgressList, so the entries being sent do not change. SendRoutine removes what
 * was settled or keeps it for another try, then merges the waiting steps and arranges the next
 * send. Device storage carries unsent steps, and in persistent mode running ones too, over to the
 * next run.
 */
#include "gm/progress/TavGmPlayerProgress.h"

#include <fmt/format.h>

#include "engine/json/Json.h"
#include "engine/routine/YieldWait.h"
#include "engine/storage/DeviceSettings.h"
#include "gm/core/Guarded.h"
#include "gm/core/TavGm.h"
#include "gm/core/TavGmControllerBase.h"
#include "gm/core/TavGmHelper.h"
#include "gm/core/TavGmNetwork.h"
#include "runtime/coroutine/CoroutineController.h"

namespace TavloGM {
namespace {

using engine::DeviceSettings;
using TavloCoroutine::CoroutineController;

constexpr const char* kStatusMessage =
    "Stop progress could not be initiated. Please send one of the following options as status parameter:\n"
    "- 0: Player failed the level.\n- 1: Player succeeded the level.\n"
    "- 2: Player failed the level, but still increase the player's level in GM.";

}  // namespace

void to_json(nlohmann::ordered_json& json, const TavGmPlayerProgress::PlayerProgressCollection& collection) {
    json = nlohmann::ordered_json::object();
    json["ProgressList"] = collection.ProgressList;
}

TavGmPlayerProgress::TavGmPlayerProgress(bool persistentProgressEnabled)
    : _isPersistent(persistentProgressEnabled), _self(std::make_shared<TavGmPlayerProgress*>(this)) {
    TavGm::DoAfterInitialized(Guarded(_self, [](TavGmPlayerProgress& self) {
        self._isTrackProgressActive = TavGm::GameSettings().TrackProgress();
    }));
    // These handlers capture this directly, so the destructor has to remove them by their tokens.
    _pauseToken = TavGmControllerBase::PauseStateChanged.Add([this](bool paused) {
        if (paused) {
            PauseAll();
        } else {
            ResumeAll();
        }
    });
    _focusToken = TavGmControllerBase::FocusStateChanged.Add([this](bool focused) {
        if (focused) {
            ResumeAll();
        } else {
            PauseAll();
        }
    });
    // GameStart is timed on each run until a first level is started, when StartProgress(int)
    // closes it for good.
    if (!GameStartTracked())
        StartProgress("GameStart");
    if (DeviceSettings::HasKey(PlayerProgressKey)) {
        if (auto stored = engine::ParseJson(DeviceSettings::GetString(PlayerProgressKey))) {
            _finalizedPlayerProgressDictionary.ReadJson(*stored);
        } else {
            Log.Error("Stored player progress cannot be read; it is ignored");
        }
        SendProgress();
    }
    if (_isPersistent && DeviceSettings::HasKey(NonFinalizedPlayerProgressKey)) {
        if (auto stored = engine::ParseJson(DeviceSettings::GetString(NonFinalizedPlayerProgressKey))) {
            ProgressDictionary restored;
            // The restored steps replace the whole dictionary, including a GameStart begun above.
            // A step read from JSON has a stopped stopwatch and counts on only once resumed.
            restored.ReadJson(*stored);
            _nonFinalizedProgressDictionary = std::move(restored);
        } else {
            Log.Error("Stored running progress cannot be read; it is ignored");
        }
    }
}

TavGmPlayerProgress::~TavGmPlayerProgress() {
    *_self = nullptr;
    TavGmControllerBase::PauseStateChanged.Remove(_pauseToken);
    TavGmControllerBase::FocusStateChanged.Remove(_focusToken);
}

bool TavGmPlayerProgress::GameStartTracked() const {
    return DeviceSettings::GetInt(GameStartKey, 0) == 1;
}
void TavGmPlayerProgress::SetGameStartTracked(bool value) {
    DeviceSettings::SetInt(GameStartKey, value ? 1 : 0);
}
int TavGmPlayerProgress::ProgressLevelValue() const {
    return DeviceSettings::GetInt(ProgressLevel, 1);
}
void TavGmPlayerProgress::SetProgressLevelValue(int value) {
    DeviceSettings::SetInt(ProgressLevel, value);
}

std::string TavGmPlayerProgress::LevelStepName(int level) {
    // Pads to three digits: 7 gives L007, 1234 gives L1234.
    return fmt::format("L{:03}", level);
}

void TavGmPlayerProgress::StartProgress(const std::string& stepName) {
    PlayerProgress progress(stepName);
    if (Log.Shows(TavloLog::DebugLevels::Debug))
        Log.Debug("Progress Started: " + stepName);
    // A known step is not replaced. In persistent mode it may come from an earlier run, so it
    // continues with the seconds it already has; otherwise a second start is an error and the
    // first one goes on untouched.
    if (!_nonFinalizedProgressDictionary.ContainsKey(stepName)) {
        _nonFinalizedProgressDictionary.Add(stepName, progress);
    } else if (_isPersistent) {
        _nonFinalizedProgressDictionary.At(stepName).Resume();
    } else {
        Log.Error("Same progress with key: " + stepName + "is ALREADY being tracked!");
    }
}

void TavGmPlayerProgress::StartProgress() {
    StartProgress(ProgressLevelValue());
}

void TavGmPlayerProgress::StartProgress(int level) {
    if (level < 1) {
        Log.Error("Level can NOT be lower than 1!");
        return;
    }
    if (!GameStartTracked()) {
        // The stored flag keeps later levels and later runs from closing GameStart again.
        SetGameStartTracked(true);
        StopProgress("GameStart", 1);
    }
    StartProgress(LevelStepName(level));
}

void TavGmPlayerProgress::StopProgress(int status) {
    StopProgress(ProgressLevelValue(), status);
}

void TavGmPlayerProgress::StopProgress(int level, int status) {
    if (status < 0 || status > 2) {
        Log.Error(kStatusMessage);
        return;
    }
    if (level < 1) {
        Log.Error("Level can NOT be lower than 1!");
        return;
    }
    StopProgress(LevelStepName(level), status);
}

void TavGmPlayerProgress::StopProgress(const std::string& stepName, int status) {
    if (!_nonFinalizedProgressDictionary.ContainsKey(stepName)) {
        Log.Error("Player progress with key " + stepName + " does NOT exist!", "StopProgress");
        return;
    }
    if (Log.Shows(TavloLog::DebugLevels::Debug))
        Log.Debug(fmt::format("Progress Stopped.Name:{} Status:{}", stepName, status));
    PlayerProgress progress = _nonFinalizedProgressDictionary.At(stepName);
    // Only 0 and 1 are reported: status 2 is sent as a failure and differs from 0 only in the
    // level count below.
    progress.Finalize(status == 1 ? 1 : 0);
    _nonFinalizedProgressDictionary.Remove(stepName);
    // SendRoutine removes its keys from the finalized dictionary once the request is settled. If
    // level 1 failed again meanwhile and were added to the entry L0010 now, the new attempt would
    // be removed along with the sent one, so it waits in a list instead.
    if (CoroutineController::IsCoroutineRunning(SendCoroutineKey)) {
        _waitingToBeSentProgressList.push_back(progress);
    } else {
        AddFinalized(progress);
        SendProgress();
    }
    // GameStart has no capital L and so leaves the level alone; any step name that contains one
    // counts as a level here.
    if ((status == 1 || status == 2) && stepName.find('L') != std::string::npos)
        SetProgressLevelValue(ProgressLevelValue() + 1);
}

void TavGmPlayerProgress::PauseProgress(const std::string& stepName) {
    if (!_nonFinalizedProgressDictionary.ContainsKey(stepName)) {
        Log.Error("Player progress with key " + stepName + " does NOT exist!", "PauseProgress");
        return;
    }
    _nonFinalizedProgressDictionary.At(stepName).Pause();
}
void TavGmPlayerProgress::PauseProgress() {
    PauseProgress(ProgressLevelValue());
}
void TavGmPlayerProgress::PauseProgress(int level) {
    if (level < 1) {
        Log.Error("Level can NOT be lower than 1!");
        return;
    }
    PauseProgress(LevelStepName(level));
}

void TavGmPlayerProgress::ResumeProgress(const std::string& stepName) {
    if (!_nonFinalizedProgressDictionary.ContainsKey(stepName)) {
        Log.Error("Player progress with key " + stepName + " does NOT exist!", "ResumeProgress");
        return;
    }
    _nonFinalizedProgressDictionary.At(stepName).Resume();
}
void TavGmPlayerProgress::ResumeProgress() {
    ResumeProgress(ProgressLevelValue());
}
void TavGmPlayerProgress::ResumeProgress(int level) {
    if (level < 1) {
        Log.Error("Level can NOT be lower than 1!");
        return;
    }
    ResumeProgress(LevelStepName(level));
}

void TavGmPlayerProgress::PauseAll() {
    // The JSON form has no place for a running stopwatch, so its seconds are first moved into
    // stepDuration. SaveDuration also stops the stopwatch, so the Pause below matters only without
    // persistence.
    if (_isPersistent) {
        for (auto& [name, progress] : _nonFinalizedProgressDictionary)
            progress.SaveDuration();
        DeviceSettings::SetString(NonFinalizedPlayerProgressKey,
                                  engine::DumpJson(engine::Json(_nonFinalizedProgressDictionary)));
    }
    for (auto& [name, progress] : _nonFinalizedProgressDictionary)
        progress.Pause();
}

// Pause and focus events may both lead here; resuming twice does no harm, as a running stopwatch
// ignores another start.
void TavGmPlayerProgress::ResumeAll() {
    for (auto& [name, progress] : _nonFinalizedProgressDictionary)
        progress.Resume();
}

// Entries are keyed by name and status. If level 1 fails twice, after 40 and 25 seconds, the
// result is one entry L0010 with count 2 and duration 65, while a later success is filed under
// L0011.
void TavGmPlayerProgress::AddFinalized(const PlayerProgress& progress) {
    const std::string key = progress.Key();
    if (!_finalizedPlayerProgressDictionary.ContainsKey(key)) {
        _finalizedPlayerProgressDictionary.Add(key, progress);
        return;
    }
    PlayerProgress& existing = _finalizedPlayerProgressDictionary.At(key);
    existing.stepCount += progress.stepCount;
    existing.stepDuration += progress.stepDuration;
}

void TavGmPlayerProgress::StoreFinalized() {
    DeviceSettings::SetString(PlayerProgressKey,
                              engine::DumpJson(engine::Json(_finalizedPlayerProgressDictionary)));
}

void TavGmPlayerProgress::DeleteStoredProgress() {
    if (DeviceSettings::HasKey(PlayerProgressKey))
        DeviceSettings::DeleteKey(PlayerProgressKey);
    if (_isPersistent && DeviceSettings::HasKey(NonFinalizedPlayerProgressKey))
        DeviceSettings::DeleteKey(NonFinalizedPlayerProgressKey);
}

// Reduces the collection to its bare array: {"ProgressList":[]} first loses the member name,
// leaving {[]}, and then the outer braces, leaving []. The search matches only text without a
// space after the colon.
std::string TavGmPlayerProgress::ProgressArrayText(const std::string& collectionJson) {
    std::string text = collectionJson;
    const std::string wrapper = "\"ProgressList\":";
    if (const std::size_t at = text.find(wrapper); at != std::string::npos)
        text.erase(at, wrapper.size());
    if (text.size() >= 2)
        text = text.substr(1, text.size() - 2);
    return text;
}

// Sends the finished steps, as many as one request may carry (all of them unless the service
// turned a request down for its size).
void TavGmPlayerProgress::SendProgress() {
    if (_finalizedPlayerProgressDictionary.Count() == 0) {
        Log.Error("PlayerProgressCollection is EMPTY", "SendProgress");
        return;
    }
    // The batch may be smaller than the dictionary. Its keys travel with the text, so that the
    // routine settles exactly what this request carried.
    std::vector<std::string> keys = _batches.Pick(_finalizedPlayerProgressDictionary.Keys());
    if (keys.empty())
        return;  // only steps held back for this run
    _playerProgressCollection.ProgressList.clear();
    for (const std::string& key : keys)
        _playerProgressCollection.ProgressList.push_back(_finalizedPlayerProgressDictionary.At(key));
    // An ordered object keeps the members in the order Write adds them; a plain nlohmann::json
    // would sort them by name.
    nlohmann::ordered_json json = _playerProgressCollection;
    CoroutineController::StartCoroutine(SendRoutine(engine::DumpJson(json), std::move(keys)),
                                        std::string(SendCoroutineKey));
}

engine::Routine TavGmPlayerProgress::SendRoutine(std::string text, std::vector<std::string> keys) {
    if (!TavGm::IsInitialized()) {
        Log.Error("TavGm is NOT Initialized yet!");
        // One arrangement is enough: every step finished meanwhile is in the dictionary it sends.
        if (!_sendArrangedAfterInitialization) {
            _sendArrangedAfterInitialization = true;
            TavGm::DoAfterInitialized(Guarded(_self, [](TavGmPlayerProgress& self) {
                self._sendArrangedAfterInitialization = false;
                self.SendProgress();
            }));
        }
        // Nothing has been sent yet, so the steps are stored in case the game ends first.
        StoreFinalized();
        co_return;
    }
    // With tracking switched off in the game settings, everything gathered is discarded, running
    // steps and stored copies included.
    if (!_isTrackProgressActive) {
        Log.Error("Player Progress is disabled in GM. Please enable it.");
        _waitingToBeSentProgressList.clear();
        _nonFinalizedProgressDictionary.Clear();
        _finalizedPlayerProgressDictionary.Clear();
        DeleteStoredProgress();
        co_return;
    }
    const std::string progress = ProgressArrayText(text);
    engine::net::FormFields form = TavGm::CreateRequest();
    form.emplace_back("playerId", std::to_string(TavGm::PlayerId()));
    form.emplace_back("progress", progress);
    engine::net::RequestOptions options;
    options.noChunked = true;
    options.timeoutSeconds = 30;
    Log.Debug("Sending UpdatePlayerProgress request");
    auto pending =
        TavGmNetwork::Current().Post(TavGm::EndpointUrl("updatePlayerProgress"), std::move(form), options);
    NOMFARE_YIELD_WAIT(TavGmNetwork::Answered(pending));

    const engine::net::HttpResponse& response = pending->response;
    std::optional<engine::Json> result;
    TavGmHelper::GetServerResult(response.body, result);
    const engine::Json* code = result ? engine::JsonFind(*result, "ServerReturnCode") : nullptr;
    const bool tooLargeOrUnreadable = TavGmHelper::RejectsSizeOrForm(response.status, response.body);
    // The steps are sent again later when the answer yields no result or carries the code -1. Any
    // other code is final, even a refusal, so the same steps are not repeated for ever. A request
    // refused for its size or form is handled apart, by sending less at a time.
    const bool retry =
        !tooLargeOrUnreadable && (!result || (code != nullptr && TavGmHelper::ParseInt32(*code) == -1));
    const std::string rejected = fmt::format("UpdatePlayerProgress REJECTED! responseCode: {} errorCode: {}",
                                             response.status, response.body);
    if (tooLargeOrUnreadable) {
        // Nothing is dropped: the steps go again in smaller requests, right after this one.
        Log.Error(rejected);
        // Tells the batching which keys were turned down together. A step refused on its own comes
        // back here by key and is held back for the rest of this run.
        const std::string held = _batches.Rejected(keys);
        if (!held.empty())
            Log.Error("Progress " + held + " is refused on its own; it is kept for a later run");
        StoreFinalized();
    } else if (retry) {
        Log.Error(rejected);
        StoreFinalized();
        // The fixed key with override lets a new retry replace one still pending, so retries do
        // not pile up.
        CoroutineController::DoAfterGivenTime(
            RetryInterval, Guarded(_self, [](TavGmPlayerProgress& self) { self.SendProgress(); }),
            std::string(RetryCoroutineKey), /*overrideIfExists=*/true, /*ignoreTimeScale=*/true);
    } else {
        // Settled: accepted, or refused for good for what it reports.
        if (response.status != 200)
            Log.Error(rejected);
        // Only the keys of this request go; steps outside the batch stay for the next one.
        for (const std::string& key : keys)
            _finalizedPlayerProgressDictionary.Remove(key);
        if (_finalizedPlayerProgressDictionary.Count() == 0) {
            DeleteStoredProgress();
        } else {
            StoreFinalized();
        }
    }
    // Must follow the removal above: merged earlier, a waiting step with the same key as a sent
    // one would be removed with it.
    for (const PlayerProgress& waiting : _waitingToBeSentProgressList) {
        if (Log.Shows(TavloLog::DebugLevels::Debug))
            Log.Debug("Adding Waiting Progress: " + waiting.Key() + " to Finalized Dictionary");
        AddFinalized(waiting);
    }
    _waitingToBeSentProgressList.clear();
    // After a failed try the timer set above does the sending. Otherwise the remaining steps
    // follow soon, put off until after a fixed update because this routine is still running under
    // SendCoroutineKey. Steps held back for this run do not count as sendable.
    if (!retry && _batches.AnySendable(_finalizedPlayerProgressDictionary.Keys())) {
        CoroutineController::DoAfterFixedUpdate(
            Guarded(_self, [](TavGmPlayerProgress& self) { self.SendProgress(); }), std::nullopt, true);
    }
}

}  // namespace TavloGM
