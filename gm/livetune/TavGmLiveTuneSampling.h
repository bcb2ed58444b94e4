#pragma once
// When the game measures during play for live tune. While a level is being played, it waits a few
// seconds of real time for the level's start (loading, first spawns) to settle, takes a snapshot
// of the frame rate, has it judged, and repeats with whatever quality the judging chose, until the
// tuning completes or the level ends. A level that ends mid-snapshot drops that snapshot, so a
// level transition is never measured. The game calls OnLevelStarted and OnLevelEnded.

#include <memory>
#include <string>

#include "engine/routine/Routine.h"
#include "runtime/log/TavLog.h"

namespace TavloGM {

class TavGmLiveTune;

class TavGmLiveTuneSampling {
public:
    // Real seconds after a level starts, or after a new quality was applied, before measuring.
    static constexpr float SettleSeconds = 5.0f;
    // Length of one snapshot, in seconds.
    static constexpr float SnapshotSeconds = 3.0f;

    explicit TavGmLiveTuneSampling(TavGmLiveTune& liveTune);
    ~TavGmLiveTuneSampling();
    TavGmLiveTuneSampling(const TavGmLiveTuneSampling&) = delete;
    TavGmLiveTuneSampling& operator=(const TavGmLiveTuneSampling&) = delete;

    void OnLevelStarted();
    void OnLevelEnded();
    bool IsMeasuring() const;
    int Rounds() const { return _rounds; }

private:
    engine::Routine MeasureRoutine();

    TavGmLiveTune& _liveTune;
    std::string _routineKey;
    int _rounds = 0;
    TavloLog::TavLog _log{"TavGmLiveTuneSampling", TavloLog::DebugLevels::Debug};
    std::shared_ptr<TavGmLiveTuneSampling*> _self;
};

}  // namespace TavloGM
