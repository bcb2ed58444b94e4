/*
 * Drives the tuning of a TavGmLiveTune with a coroutine kept under a routine key of the object's
 * own. Each pass waits, lets a sampling under way finish, and then judges a result that is already
 * there or takes a new one, until the tuning is completed or switched off. The TavGmLiveTune is
 * held by reference and must outlive this object.
 */
#include "gm/livetune/TavGmLiveTuneSampling.h"

#include <atomic>

#include <fmt/format.h>

#include "engine/routine/YieldWait.h"
#include "gm/livetune/TavGmLiveTune.h"
#include "runtime/coroutine/CoroutineController.h"

namespace TavloGM {

using TavloCoroutine::CoroutineController;

TavGmLiveTuneSampling::TavGmLiveTuneSampling(TavGmLiveTune& liveTune)
    : _liveTune(liveTune), _self(std::make_shared<TavGmLiveTuneSampling*>(this)) {
    static std::atomic<unsigned> counter{0};
    _routineKey = fmt::format("gmLiveTuneSampling{}", ++counter);
}

TavGmLiveTuneSampling::~TavGmLiveTuneSampling() {
    *_self = nullptr;
    if (CoroutineController::IsCoroutineRunning(_routineKey))
        CoroutineController::StopCoroutine(_routineKey);
}

bool TavGmLiveTuneSampling::IsMeasuring() const {
    return CoroutineController::IsCoroutineRunning(_routineKey);
}

void TavGmLiveTuneSampling::OnLevelStarted() {
    if (_liveTune.IsTuningCompleted() || !_liveTune.IsLiveTuneEnabled())
        return;
    CoroutineController::StartCoroutine(MeasureRoutine(), _routineKey, true);
}

void TavGmLiveTuneSampling::OnLevelEnded() {
    // With no routine running the sampler is left alone, so a quick tune goes on; otherwise Stop
    // also abandons a quick tune the routine was waiting for.
    if (!IsMeasuring())
        return;
    CoroutineController::StopCoroutine(_routineKey);
    _liveTune.FpsSampler().Stop();
}

engine::Routine TavGmLiveTuneSampling::MeasureRoutine() {
    const std::weak_ptr<TavGmLiveTuneSampling*> weak = _self;
    // Captures only the weak pointer, so it can be asked after a wait whether the object still
    // exists before a member is touched.
    const auto alive = [weak] {
        auto self = weak.lock();
        return self && *self;
    };
    while (!_liveTune.IsTuningCompleted() && _liveTune.IsLiveTuneEnabled()) {
        co_yield engine::WaitForSecondsRealtime{SettleSeconds};
        if (!alive() || _liveTune.IsTuningCompleted())
            co_return;
        // A snapshot left unjudged (a quick tune or an earlier caller) is judged first.
        if (_liveTune.WaitingForApplyResult()) {
            _liveTune.ApplyResult();
            continue;
        }
        // A quick tune still measuring is let finish.
        TavGmLiveTune* liveTune = &_liveTune;
        // The condition captures a plain pointer rather than this, so polling it does not touch
        // this object.
        NOMFARE_YIELD_WAIT(engine::WaitUntil{[liveTune] { return !liveTune->FpsSampler().IsSampling(); }});
        if (!alive() || _liveTune.IsTuningCompleted())
            co_return;
        if (_liveTune.WaitingForApplyResult()) {
            _liveTune.ApplyResult();
            continue;
        }
        ++_rounds;
        _log.Debug(
            fmt::format("Measuring round {} at quality {}", _rounds, _liveTune.CurrentQualitySetting()));
        _liveTune.TakeSnapshot(SnapshotSeconds);
        NOMFARE_YIELD_WAIT(engine::WaitUntil{[liveTune] { return !liveTune->FpsSampler().IsSampling(); }});
        if (!alive())
            co_return;
        // Not set if tuning was switched off during the wait and TakeSnapshot refused.
        if (_liveTune.WaitingForApplyResult())
            _liveTune.ApplyResult();
    }
}

}  // namespace TavloGM
