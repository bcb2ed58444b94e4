// The members of tween and sequence handles: each resolves its record (doing nothing once the
// tween has ended) and reads or changes it.

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/tween/TweenRecord.h"

namespace engine {
namespace {

// Applies `edit` to the handle's record when the tween is still running; returns the handle.
template <typename Handle, typename Edit>
Handle& EditRecord(Handle& handle, Edit&& edit) {
    // The edit runs before this function returns, so the setters' lambdas can capture their
    // parameters by reference.
    if (TweenRecord* r = TweenManager::Resolve(handle))
        edit(*r);
    // Returned whether or not a record was found, so a chain of setters on an ended tween runs
    // through without effect.
    return handle;
}

}  // namespace

template <typename Self>
Self& TweenHandle<Self>::SetEase(Ease ease) {
    // The cast gives back the derived handle type, so a chain begun on a Sequence can go on to
    // Append or Join.
    return EditRecord(static_cast<Self&>(*this), [&](TweenRecord& r) { r.ease = ease; });
}

template <typename Self>
Self& TweenHandle<Self>::SetLoops(int loops, LoopType type) {
    return EditRecord(static_cast<Self&>(*this), [&](TweenRecord& r) {
        // Every negative count becomes -1, the one value for endless, and 0 is raised to one play:
        // -5 gives -1, 0 gives 1, 3 stays 3.
        r.loops = loops < 0 ? -1 : std::max(loops, 1);
        r.loopType = type;
    });
}

template <typename Self>
Self& TweenHandle<Self>::SetDelay(float seconds) {
    // A negative delay counts as none.
    return EditRecord(static_cast<Self&>(*this), [&](TweenRecord& r) { r.delay = std::max(0.0f, seconds); });
}

template <typename Self>
Self& TweenHandle<Self>::SetUnscaledTime(bool unscaled) {
    return EditRecord(static_cast<Self&>(*this), [&](TweenRecord& r) { r.unscaled = unscaled; });
}

template <typename Self>
Self& TweenHandle<Self>::SetSnapping(bool snapping) {
    return EditRecord(static_cast<Self&>(*this), [&](TweenRecord& r) { r.snapping = snapping; });
}

template <typename Self>
Self& TweenHandle<Self>::SetRelative(bool relative) {
    return EditRecord(static_cast<Self&>(*this), [&](TweenRecord& r) { r.relative = relative; });
}

template <typename Self>
Self& TweenHandle<Self>::SetTarget(const void* target) {
    // Also drops the watch left by an earlier SetTargetWatched, so the old object's destruction no
    // longer ends this tween.
    return EditRecord(static_cast<Self&>(*this), [&](TweenRecord& r) {
        r.target = target;
        r.watchLife = false;
        r.life.reset();
    });
}

template <typename Self>
Self& TweenHandle<Self>::SetTargetWatched(const void* target, const Object* life) {
    return EditRecord(static_cast<Self&>(*this), [&](TweenRecord& r) {
        r.target = target;
        r.life = life ? life->LifeToken() : std::weak_ptr<const void>{};
        // An expired weak pointer looks the same as one that was never set, so this flag records
        // that there was an object to watch. With a null `life` the tween is only found by
        // `target`.
        r.watchLife = life != nullptr;
    });
}

namespace {
// All From overloads end here, with their value packed into a vec4 from x onwards and the unused
// components zero.
template <typename Self>
Self& SetFrom(Self& self, const glm::vec4& value) {
    return EditRecord(self, [&](TweenRecord& r) {
        r.from = value;
        // Needed because From(0) stores all zeros, which the value alone could not tell from no
        // start value given.
        r.hasFrom = true;
    });
}
}  // namespace

template <typename Self>
Self& TweenHandle<Self>::From(float value) {
    return SetFrom(static_cast<Self&>(*this), glm::vec4(value, 0, 0, 0));
}
template <typename Self>
Self& TweenHandle<Self>::From(int value) {
    return SetFrom(static_cast<Self&>(*this), glm::vec4(static_cast<float>(value), 0, 0, 0));
}
template <typename Self>
Self& TweenHandle<Self>::From(const glm::vec2& value) {
    return SetFrom(static_cast<Self&>(*this), glm::vec4(value, 0, 0));
}
template <typename Self>
Self& TweenHandle<Self>::From(const glm::vec3& value) {
    return SetFrom(static_cast<Self&>(*this), glm::vec4(value, 0));
}
template <typename Self>
Self& TweenHandle<Self>::From(const glm::vec4& value) {
    return SetFrom(static_cast<Self&>(*this), value);
}
template <typename Self>
Self& TweenHandle<Self>::From(const Color& value) {
    return SetFrom(static_cast<Self&>(*this), glm::vec4(value.r, value.g, value.b, value.a));
}

template <typename Self>
Self& TweenHandle<Self>::On(TweenEvent event, TweenCallback callback) {
    // The callback is moved into the record only if the tween is still running; otherwise it is
    // destroyed with this call's parameter.
    return EditRecord(static_cast<Self&>(*this),
                      [&](TweenRecord& r) { r.Callback(event) = std::move(callback); });
}

template <typename Self>
void TweenHandle<Self>::Kill(bool complete) {
    // Resolving comes before any use of `manager`, which is null in a default-constructed handle.
    auto* r = TweenManager::Resolve(*this);
    if (!r)
        return;
    // A nested tween is left untouched, since its sequence decides when it ends. An ended tween
    // has already returned above, so it gives no warning.
    if (r->state == TweenRecord::State::Nested) {
        Log::Warning("A tween inside a sequence ends with it");
        return;
    }
    if (complete)
        manager->CompleteRecord(*r);
    else
        manager->KillRecord(*r);
}

template <typename Self>
void TweenHandle<Self>::Complete() {
    if (auto* r = TweenManager::Resolve(*this))
        manager->CompleteRecord(*r);
}

template <typename Self>
void TweenHandle<Self>::Pause() {
    // Only the flag changes: the elapsed time stays in the record, and Play clears the same flag
    // to go on from there.
    if (auto* r = TweenManager::Resolve(*this))
        r->paused = true;
}

template <typename Self>
void TweenHandle<Self>::Play() {
    if (auto* r = TweenManager::Resolve(*this))
        r->paused = false;
}

template <typename Self>
bool TweenHandle<Self>::IsActive() const {
    return TweenManager::Resolve(*this) != nullptr;
}

template <typename Self>
bool TweenHandle<Self>::IsPlaying() const {
    auto* r = TweenManager::Resolve(*this);
    // Looks at the pause flag alone, so a tween still waiting out its delay counts as playing.
    return r && !r->paused;
}

template <typename Self>
double TweenHandle<Self>::Elapsed() const {
    auto* r = TweenManager::Resolve(*this);
    // 0 is also what an ended tween reports, so use IsActive to tell it from one that has not yet
    // run.
    return r ? r->elapsed : 0;
}

template <typename Self>
float TweenHandle<Self>::Duration() const {
    auto* r = TweenManager::Resolve(*this);
    return r ? r->duration : 0;
}

template <typename Self>
int TweenHandle<Self>::Loops() const {
    auto* r = TweenManager::Resolve(*this);
    // SetLoops never stores 0, so 0 stands for a tween that has ended.
    return r ? r->loops : 0;
}

template <typename Self>
WaitUntil TweenHandle<Self>::WaitForCompletion() const {
    // The wait keeps its own copy of the id, so it does not depend on this handle, which may be a
    // temporary. The copied generation also keeps it from waiting on a later tween that reuses the
    // record. A kill ends the wait just as completion does.
    TweenId id = *this;
    return WaitUntil{[id] { return TweenManager::Resolve(id) == nullptr; }};
}

// The member definitions live in this source file and the header declares these two instantiations
// extern, so a further handle type needs its own line here to link.
template class TweenHandle<Tween>;
template class TweenHandle<Sequence>;

}  // namespace engine
