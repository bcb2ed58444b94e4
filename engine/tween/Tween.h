#pragma once
// Handles to running tweens and sequences. A handle names a pooled record by index and generation:
// once its tween has ended (completed or killed) the record's generation moves on, so an old handle
// reads as inactive and every call on it does nothing. Handles are cheap to copy and never own.
//
// Set a tween up (ease, loops, delay, callbacks...) in the frame it is made, before it first runs,
// and before adding it to a sequence: a sequence lays its timeline out from its tweens' lengths
// when they are added. A tween in a sequence belongs to it: it is driven, completed and killed with
// the sequence, an endless one plays once, and Kill/Complete on it alone are refused. Sequences
// loop by restarting or by yoyo (incremental loops restart).

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/base/Color.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Ease.h"
#include "engine/tween/InlineFunction.h"

namespace engine {

class Object;
class TweenManager;

// A tween's callback; a lambda capturing up to 64 bytes (a few pointers and handles) is kept
// inside it, so setting one allocates nothing.
using TweenCallback = InlineFunction<void()>;

enum class LoopType : std::uint8_t {
    Restart,      // each loop starts again from the start value
    Yoyo,         // every other loop plays backwards
    Incremental,  // each loop continues from where the previous one ended
};

// Whether a rotation tween takes the short way (quaternion) or turns through the Euler angles given,
// so that 360 degrees is one full turn.
enum class RotateMode : std::uint8_t { Fast, FastBeyond360 };

// When a tween's callbacks run.
enum class TweenEvent : std::uint8_t {
    Start,     // when it starts playing, after its delay
    Update,    // after each frame's value is applied
    Complete,  // when its last loop ends
    Kill,      // whenever it ends, by completion or by a kill (not when its target was destroyed)
};

struct TweenId {
    TweenManager* manager = nullptr;
    std::uint32_t managerSerial = 0;
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    friend bool operator==(const TweenId&, const TweenId&) = default;
};

template <typename Self>
class TweenHandle : public TweenId {
public:
    TweenHandle() = default;
    explicit TweenHandle(const TweenId& id) : TweenId(id) {}

    // Easing curve (tweens default to OutQuad, sequences to Linear).
    Self& SetEase(Ease ease);
    // Number of plays in all (1 = once; -1 = for ever) and how each new loop starts.
    Self& SetLoops(int loops, LoopType type = LoopType::Restart);
    // Seconds to wait before the first play; start values are read when it ends.
    Self& SetDelay(float seconds);
    // Driven by unscaled time (runs on while the game is paused by a time scale of 0).
    Self& SetUnscaledTime(bool unscaled = true);
    // Rounds every applied value to whole numbers (whole pixels for UI positions).
    Self& SetSnapping(bool snapping = true);
    // The end value is an offset from the start value.
    Self& SetRelative(bool relative = true);
    // What Kill(target) and IsTweening(target) find this tween by. An Object target is also watched:
    // once it is destroyed the tween ends quietly (no callbacks).
    Self& SetTarget(const void* target);
    template <typename T>
    requires std::is_base_of_v<Object, T> Self& SetTarget(const T* target) {
        return SetTargetWatched(static_cast<const void*>(target), target);
    }
    // Found by `target`, ended quietly once `life` is destroyed.
    Self& SetTargetWatched(const void* target, const Object* life);
    // An explicit start value instead of the value read when the tween starts. For rotation tweens a
    // vec3 is Euler degrees.
    Self& From(float value);
    Self& From(int value);
    Self& From(const glm::vec2& value);
    Self& From(const glm::vec3& value);
    Self& From(const glm::vec4& value);
    Self& From(const Color& value);

    // Runs `callback` at `event` (replacing an earlier one for that event).
    Self& On(TweenEvent event, TweenCallback callback);
    Self& OnStart(TweenCallback callback) { return On(TweenEvent::Start, std::move(callback)); }
    Self& OnUpdate(TweenCallback callback) { return On(TweenEvent::Update, std::move(callback)); }
    Self& OnComplete(TweenCallback callback) { return On(TweenEvent::Complete, std::move(callback)); }
    Self& OnKill(TweenCallback callback) { return On(TweenEvent::Kill, std::move(callback)); }

    // Ends the tween; with `complete` it first jumps to its end and runs its completion.
    void Kill(bool complete = false);
    // Jumps to the end (of the last loop; of the current pass for endless loops) and completes.
    void Complete();
    void Pause();
    void Play();

    // Still running (not completed or killed). False for a default-constructed handle.
    bool IsActive() const;
    bool IsPlaying() const;
    // Seconds of its own time the tween has run, delay included.
    double Elapsed() const;
    // One loop's length in seconds (for a sequence, its whole timeline).
    float Duration() const;
    int Loops() const;

    // A routine wait that ends when the tween is no longer active.
    WaitUntil WaitForCompletion() const;

    explicit operator bool() const { return IsActive(); }
};

class Tween : public TweenHandle<Tween> {
public:
    using TweenHandle::TweenHandle;
};

// A timeline of tweens and callbacks played as one.
class Sequence : public TweenHandle<Sequence> {
public:
    using TweenHandle::TweenHandle;

    // Adds `tween` after everything so far.
    Sequence& Append(const TweenId& tween);
    // Adds `tween` at the start time of the item added last.
    Sequence& Join(const TweenId& tween);
    // Adds `tween` at `atSeconds` from the sequence's start.
    Sequence& Insert(float atSeconds, const TweenId& tween);
    Sequence& AppendInterval(float seconds);
    // Moves everything added so far later by `seconds`.
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(TweenCallback callback);
    Sequence& InsertCallback(float atSeconds, TweenCallback callback);
};

extern template class TweenHandle<Tween>;
extern template class TweenHandle<Sequence>;

}  // namespace engine
