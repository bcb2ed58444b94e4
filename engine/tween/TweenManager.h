#pragma once
// The world's tween engine: a pool of tween and sequence records, advanced once per frame in the
// player loop's tween phase. Records are reused, so once a game has warmed up, running tweens
// allocate nothing per frame. A tween made during a frame starts advancing on the next frame.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/World.h"
#include "engine/tween/Tween.h"

namespace engine {

struct TweenRecord;
class TweenPool;

class TweenManager : public LoopSystem, public WorldService {
public:
    // What a value tween interpolates; values travel as vec4 (quaternions as x, y, z, w).
    enum class ValueKind : std::uint8_t { None, Float, Int, Vec2, Vec3, Vec4, Color, Quat, Euler, Path };
    // Held in place like the callbacks (see TweenCallback).
    using Reader = InlineFunction<glm::vec4()>;
    using Writer = InlineFunction<void(const glm::vec4&)>;

    TweenManager();
    ~TweenManager() override;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // The tween manager of the current world (made on first use).
    static TweenManager& Current();

    void OnTweens(World& world) override;
    // One tween pass with the given deltas; `frame` is the number of the frame being run.
    void Update(float deltaTime, float unscaledDeltaTime, std::int64_t frame);

    // A tween from the value `read` gives at its start to `end`, written through `write`.
    Tween CreateValue(ValueKind kind, Reader read, Writer write, const glm::vec4& end, float duration,
                      const Object* target = nullptr);
    // A tween through `points` (straight segments, constant speed) starting at the value `read` gives.
    Tween CreatePath(Reader read, Writer write, std::span<const glm::vec3> points, float duration,
                     const Object* target = nullptr);
    // Calls `callback` once after `delay` seconds (unscaled unless told otherwise).
    Tween CreateDelayedCall(float delay, TweenCallback callback, bool ignoreTimeScale = true);
    Sequence CreateSequence();

    // Ends every running tween or sequence with this target (also sequences holding a tween of it);
    // returns how many ended.
    int Kill(const void* target, bool complete = false);
    int KillAll(bool complete = false);
    bool IsTweening(const void* target) const;

    // Running tweens and sequences (not counting tweens inside sequences).
    std::size_t ActiveCount() const;
    // Records made so far, in use or spare.
    std::size_t PoolSize() const;
    // Makes room for `count` records up front.
    void Reserve(std::size_t count);

    // Used by the handles.
    static TweenRecord* Resolve(const TweenId& id);
    TweenId IdOf(const TweenRecord& record) const;
    void CompleteRecord(TweenRecord& record);
    void KillRecord(TweenRecord& record, bool quietly = false);
    bool AddToSequence(TweenRecord& sequence, const TweenId& child, int mode, float atSeconds);

private:
    TweenRecord& Allocate(bool forSequence = false);
    std::int64_t CurrentFrame() const;
    void Advance(TweenRecord& record, float dt);
    void Startup(TweenRecord& record);
    bool Place(TweenRecord& record, double local);
    bool PlaceTween(TweenRecord& record, double local);
    bool PlaceSequence(TweenRecord& sequence, double local);
    void ApplyAt(TweenRecord& record, long loop, float t);
    bool RenderChildren(TweenRecord& sequence, double seqTime);
    void Rewind(TweenRecord& record);
    void Finish(TweenRecord& record);
    bool TargetsAlive(const TweenRecord& record) const;
    bool HasTarget(const TweenRecord& record, const void* target) const;
    void Compact();

    std::unique_ptr<TweenPool> _pool;
    std::vector<std::uint32_t> _active;
    std::uint32_t _serial;
    std::int64_t _frame = 0;
    int _busy = 0;
    bool _hasDead = false;
};

}  // namespace engine
