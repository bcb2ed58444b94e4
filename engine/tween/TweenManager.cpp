// Index of this file (the tween scheduler; search for "[SECTION] <name>"):
//   Helpers: live managers, busy scope, value maths
//   Managers, handles' records, allocation
//   Making tweens and sequences
//   The frame: advancing every running tween
//   Placing a tween or sequence at a time, applying values
//   Completing and killing
//   Finding by target, counting, compaction

#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/tween/TweenPool.h"
#include "engine/tween/TweenRecord.h"

namespace engine {

namespace {

// [SECTION] Helpers: live managers, busy scope, value maths
struct Registry {
    // Pairs each living manager's address with its serial. A new manager can be built at the
    // address of a destroyed one, and the serial then tells an old handle from a current one.
    std::vector<std::pair<TweenManager*, std::uint32_t>> live;
    std::uint32_t nextSerial = 1;
};
Registry& Managers() {
    static Registry registry;
    return registry;
}

// Runs while callbacks may fire, so records are not reused under a caller's feet.
struct BusyScope {
    // Scopes nest, since a callback can kill or complete other tweens, so this is a counter rather
    // than a flag; compaction waits until it is back at 0.
    explicit BusyScope(int& busy) : _busy(busy) { ++_busy; }
    ~BusyScope() { --_busy; }
    int& _busy;
};

glm::vec4 Lerp(const glm::vec4& a, const glm::vec4& b, float t) {
    return a + (b - a) * t;
}

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
glm::vec4 Round(glm::vec4 v) {
    return {std::round(v.x), std::round(v.y), std::round(v.z), std::round(v.w)};
}

// glm's constructor takes w first while the vec4 keeps it last, so components must not be copied
// across in order.
glm::quat ToQuat(const glm::vec4& v) {
    return glm::quat(v.w, v.x, v.y, v.z);
}
glm::vec4 FromQuat(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}

}  // namespace

// [SECTION] Managers, handles' records, allocation
TweenManager::TweenManager() : _pool(std::make_unique<TweenPool>()) {
    auto& registry = Managers();
    _serial = registry.nextSerial++;
    registry.live.emplace_back(this, _serial);
    _active.reserve(64);
}

// Once the entry is gone, Resolve answers null for this manager's handles, so they may outlive it.
TweenManager::~TweenManager() {
    auto& registry = Managers();
    std::erase_if(registry.live, [this](const auto& entry) { return entry.first == this; });
}

TweenManager& TweenManager::Current() {
    return World::Current().Service<TweenManager>();
}

// The handle's manager pointer may dangle, so it is only compared with the registry until address
// and serial both match; dereferencing comes after. The index is then range-checked, and the
// generation rejects a handle whose record was killed or reused.
TweenRecord* TweenManager::Resolve(const TweenId& id) {
    if (!id.manager)
        return nullptr;
    const auto& live = Managers().live;
    const bool known = std::any_of(live.begin(), live.end(), [&](const auto& entry) {
        return entry.first == id.manager && entry.second == id.managerSerial;
    });
    if (!known || id.index >= id.manager->_pool->Size())
        return nullptr;
    TweenRecord& record = (*id.manager->_pool)[id.index];
    if (record.generation != id.generation || !record.Live())
        return nullptr;
    return &record;
}

TweenId TweenManager::IdOf(const TweenRecord& record) const {
    return TweenId{const_cast<TweenManager*>(this), _serial, record.index, record.generation};
}

void TweenManager::Reserve(std::size_t count) {
    _pool->Reserve(count);
    _active.reserve(count);
}

std::size_t TweenManager::PoolSize() const {
    return _pool->Size();
}

// The clock is used when this manager serves the current world; otherwise the frame number of the
// last Update stands in. Allocate stores the result as bornFrame, which lets Update skip tweens
// made during its own frame.
std::int64_t TweenManager::CurrentFrame() const {
    World* world = World::CurrentOrNull();
    if (world && world->FindService<TweenManager>() == this)
        return world->GetClock().frameCount;
    return _frame;
}

TweenRecord& TweenManager::Allocate(bool forSequence) {
    // Dead records go back to the pool before one is taken, so they are reused instead of growing
    // it. While busy this is skipped, because Update, Kill or KillAll may be walking _active.
    if (_busy == 0 && _hasDead)
        Compact();
    TweenRecord& record = _pool->Acquire(forSequence);
    record.state = TweenRecord::State::Active;
    record.bornFrame = CurrentFrame();
    _active.push_back(record.index);
    return record;
}

// [SECTION] Making tweens and sequences
Tween TweenManager::CreateValue(ValueKind kind, Reader read, Writer write, const glm::vec4& end,
                                float duration, const Object* target) {
    TweenRecord& record = Allocate();
    record.kind = kind;
    record.read = std::move(read);
    record.write = std::move(write);
    record.end = end;
    // A negative duration becomes 0, which PlaceTween treats as finished at its first placing.
    record.duration = std::max(0.0f, duration);
    if (kind == ValueKind::Quat)
        record.end = FromQuat(glm::normalize(ToQuat(end)));
    Tween tween(IdOf(record));
    if (target)
        tween.SetTarget(target);
    return tween;
}

Tween TweenManager::CreatePath(Reader read, Writer write, std::span<const glm::vec3> points, float duration,
                               const Object* target) {
    Tween tween =
        CreateValue(ValueKind::Path, std::move(read), std::move(write), glm::vec4(0), duration, target);
    TweenRecord& record = (*_pool)[tween.index];
    // The extra slot is for the start value that Startup inserts in front, so that insert need not
    // reallocate. The zero end passed above is not read for paths.
    record.points.reserve(points.size() + 1);
    record.lengths.reserve(points.size() + 1);
    record.points.assign(points.begin(), points.end());
    return tween;
}

Tween TweenManager::CreateDelayedCall(float delay, TweenCallback callback, bool ignoreTimeScale) {
    TweenRecord& record = Allocate();
    record.kind = ValueKind::None;
    // The wait is the tween's duration, not its delay, and the callback is its onComplete: it runs
    // from Finish when the time is up, runs early if the tween is completed, and does not run if
    // it is merely killed.
    record.duration = std::max(0.0f, delay);
    record.ease = Ease::Linear;
    record.unscaled = ignoreTimeScale;
    record.onComplete = std::move(callback);
    return Tween(IdOf(record));
}

Sequence TweenManager::CreateSequence() {
    TweenRecord& record = Allocate(true);
    record.isSequence = true;
    record.kind = ValueKind::None;
    // PlaceSequence eases the time it hands to the children, so any other ease would warp the
    // whole timeline.
    record.ease = Ease::Linear;
    return Sequence(IdOf(record));
}

// [SECTION] The frame: advancing every running tween
void TweenManager::OnTweens(World& world) {
    const Clock& clock = world.GetClock();
    Update(clock.deltaTime, clock.unscaledDeltaTime, clock.frameCount);
}

void TweenManager::Update(float deltaTime, float unscaledDeltaTime, std::int64_t frame) {
    _frame = frame;
    {
        BusyScope busy(_busy);
        // The count is taken once and entries are read by index, because a callback can make a
        // tween and so append to _active, which may move its storage. Such newcomers lie past the
        // count.
        const std::size_t count = _active.size();
        for (std::size_t i = 0; i < count; ++i) {
            TweenRecord& record = (*_pool)[_active[i]];
            if (record.state != TweenRecord::State::Active || record.paused || record.bornFrame == frame)
                continue;
            // Checked before advancing, so nothing is written once a watched life has expired. The
            // quiet kill skips onKill.
            if (!TargetsAlive(record)) {
                KillRecord(record, true);
                continue;
            }
            Advance(record, record.unscaled ? unscaledDeltaTime : deltaTime);
        }
    }
    if (_busy == 0 && _hasDead)
        Compact();
}

// One expired life anywhere in a sequence's tree ends the whole sequence.
bool TweenManager::TargetsAlive(const TweenRecord& record) const {
    if (record.watchLife && record.life.expired())
        return false;
    for (const SequenceItem& item : record.items)
        if (item.child != kNone && !TargetsAlive((*_pool)[item.child]))
            return false;
    return true;
}

void TweenManager::Advance(TweenRecord& record, float dt) {
    // Callbacks below may kill this record, which raises its generation; a changed value means
    // stop here. The record itself stays readable, because Update holds a BusyScope and nothing is
    // released meanwhile.
    const std::uint32_t generation = record.generation;
    record.elapsed += dt;
    if (!record.started) {
        // Time past the delay carries over: delay 1 and elapsed 1.02 place the tween at 0.02.
        if (record.elapsed + kEpsilon < record.delay)
            return;
        Startup(record);
        if (record.generation != generation)
            return;
    }
    const bool done = Place(record, record.elapsed - record.delay);
    if (record.generation != generation)
        return;
    if (done)
        Finish(record);
}

// Runs once, when the tween is first due rather than when it is made, so the start is the value
// the property has by then. The flag is set first, so completing the tween from onStart does not
// enter here again.
void TweenManager::Startup(TweenRecord& record) {
    record.started = true;
    if (record.kind != ValueKind::None && record.read) {
        if (record.hasFrom) {
            record.start = record.from;
            // A given start holds Euler angles, unlike the end, which is already a quaternion.
            if (record.kind == ValueKind::Quat)
                record.start = FromQuat(Transform::FromEuler(glm::vec3(record.from)));
        } else {
            record.start = record.read();
        }
        // Relative ends become absolute: start 5 and end 3 give 8, and a rotation's end is
        // multiplied onto its start. Path points must shift before the start is inserted below, or
        // the start would be added to itself.
        if (record.relative) {
            if (record.kind == ValueKind::Quat)
                record.end = FromQuat(glm::normalize(ToQuat(record.start) * ToQuat(record.end)));
            else if (record.kind == ValueKind::Path)
                for (glm::vec3& p : record.points)
                    p += glm::vec3(record.start);
            else
                record.end = record.start + record.end;
        }
        // lengths[i] is the distance along the path to points[i], so both vectors have the same
        // size: (0,0,0), (3,0,0), (3,4,0) give 0, 3, 7.
        if (record.kind == ValueKind::Path) {
            record.points.insert(record.points.begin(), glm::vec3(record.start));
            record.lengths.clear();
            float total = 0;
            record.lengths.push_back(0);
            for (std::size_t i = 1; i < record.points.size(); ++i) {
                total += glm::length(record.points[i] - record.points[i - 1]);
                record.lengths.push_back(total);
            }
        }
    }
    if (record.onStart)
        record.onStart();
}

// [SECTION] Placing a tween or sequence at a time, applying values
bool TweenManager::Place(TweenRecord& record, double local) {
    return record.isSequence ? PlaceSequence(record, local) : PlaceTween(record, local);
}

// Splits the time into a whole loop and a fraction t: three loops of 2 seconds at time 5 give loop
// 2, t = 0.5. A loop count of 0 plays as 1; a negative one never reports done unless the duration
// is 0.
bool TweenManager::PlaceTween(TweenRecord& record, double local) {
    const int loops = record.PlayedLoops();
    const bool finite = loops >= 0;
    long loop = 0;
    float t = 1;
    bool done = false;
    if (record.duration <= 0) {
        loop = finite ? std::max(loops, 1) - 1 : 0;
        done = true;
    } else if (finite && local >= static_cast<double>(record.duration) * std::max(loops, 1) - kEpsilon) {
        // The end stays in the last loop at t = 1. Three loops of 2 seconds at time 6 give loop 2,
        // where the division below would open a loop 3 at t = 0.
        loop = std::max(loops, 1) - 1;
        done = true;
    } else {
        const double turns = std::max(0.0, local) / record.duration;
        loop = static_cast<long>(std::floor(turns));
        t = static_cast<float>(turns - static_cast<double>(loop));
    }
    ApplyAt(record, loop, t);
    return done;
}

void TweenManager::ApplyAt(TweenRecord& record, long loop, float t) {
    // Odd yoyo loops mirror the time before easing, so they retrace the same curve backwards.
    const bool backward = record.loopType == LoopType::Yoyo && (loop % 2 == 1);
    const float e = EaseValue(record.ease, backward ? 1 - t : t);
    if (record.kind != ValueKind::None && record.write) {
        const bool incremental = record.loopType == LoopType::Incremental && loop > 0;
        glm::vec4 value;
        switch (record.kind) {
            case ValueKind::Quat: {
                glm::quat from = ToQuat(record.start);
                glm::quat to = ToQuat(record.end);
                value = FromQuat(glm::normalize(glm::slerp(from, to, e)));
                break;
            }
            case ValueKind::Path: {
                const auto& pts = record.points;
                glm::vec3 p = pts.empty() ? glm::vec3(record.start) : pts.back();
                const float total = record.lengths.empty() ? 0 : record.lengths.back();
                if (pts.size() > 1 && total > 0) {
                    // Going by distance keeps the speed even over unequal segments. With lengths
                    // 0, 3, 7 and e = 0.5, d is 3.5, which falls in segment 2 at u = 0.5 / 4 =
                    // 0.125. The clamp holds overshooting eases at the path's ends.
                    const float d = std::clamp(e, 0.0f, 1.0f) * total;
                    std::size_t seg = 1;
                    while (seg + 1 < pts.size() && record.lengths[seg] < d)
                        ++seg;
                    const float segLength = record.lengths[seg] - record.lengths[seg - 1];
                    // Two equal points make a segment of length 0; taking its end avoids dividing
                    // by it.
                    const float u = segLength > 0 ? (d - record.lengths[seg - 1]) / segLength : 1;
                    p = pts[seg - 1] + (pts[seg] - pts[seg - 1]) * u;
                }
                if (incremental && !pts.empty())
                    p += (pts.back() - pts.front()) * static_cast<float>(loop);
                value = glm::vec4(p, 0);
                break;
            }
            default: {
                // Each incremental loop starts where the last one ended: from 0 to 10, loop 2 at e
                // = 0.5 gives 5 + 20 = 25.
                glm::vec4 offset(0);
                if (incremental)
                    offset = (record.end - record.start) * static_cast<float>(loop);
                value = Lerp(record.start, record.end, e) + offset;
                if (record.kind == ValueKind::Int)
                    value = Round(value);
                break;
            }
        }
        if (record.snapping && record.kind != ValueKind::Quat)
            value = Round(value);
        record.write(value);
    }
    if (record.onUpdate)
        record.onUpdate();
}

// False means either not finished or killed by a callback, so callers compare the generation
// before acting on the result.
bool TweenManager::PlaceSequence(TweenRecord& sequence, double local) {
    const std::uint32_t generation = sequence.generation;
    const int loops = sequence.PlayedLoops();
    const bool finite = loops >= 0;
    const double duration = sequence.duration;
    long loop = 0;
    double t = 1;
    bool done = false;
    if (duration <= 0) {
        loop = finite ? std::max(loops, 1) - 1 : 0;
        done = true;
    } else if (finite && local >= duration * std::max(loops, 1) - kEpsilon) {
        loop = std::max(loops, 1) - 1;
        done = true;
    } else {
        const double turns = std::max(0.0, local) / duration;
        loop = static_cast<long>(std::floor(turns));
        t = turns - static_cast<double>(loop);
    }
    const bool yoyo = sequence.loopType == LoopType::Yoyo;
    // Frames seldom land exactly on a pass boundary; without this step children could miss their
    // final values and late callbacks would not fire. lastLoop is -1 before the first placing,
    // when there is no pass to finish.
    if (sequence.lastLoop >= 0 && loop != sequence.lastLoop) {
        // Finish the pass that just ended at its turning point, then set up the new one.
        const bool wasBackward = yoyo && (sequence.lastLoop % 2 == 1);
        if (!RenderChildren(sequence, wasBackward ? 0 : duration))
            return false;
        if (yoyo) {
            for (const SequenceItem& item : sequence.items)
                if (item.child != kNone)
                    (*_pool)[item.child].completedThisLoop = false;
            // Callbacks fire on forward passes only, each pass afresh.
            if (loop % 2 == 0)
                sequence.prevSeqTime = -1;
        } else {
            Rewind(sequence);
            if (sequence.generation != generation)
                return false;
        }
    }
    sequence.lastLoop = loop;
    const bool backward = yoyo && (loop % 2 == 1);
    // With yoyo, duration 4 and time 5, loop is 1 and t = 0.25 turns into 0.75, which a linear
    // ease places at 3 seconds.
    const double eased = EaseValue(sequence.ease, static_cast<float>(backward ? 1 - t : t));
    if (!RenderChildren(sequence, eased * duration))
        return false;
    if (sequence.onUpdate)
        sequence.onUpdate();
    return done;
}

void TweenManager::Rewind(TweenRecord& sequence) {
    // Later items first, so that the earliest tween of a shared property sets it last.
    for (auto it = sequence.items.rbegin(); it != sequence.items.rend(); ++it) {
        if (it->child == kNone)
            continue;
        TweenRecord& child = (*_pool)[it->child];
        child.completedThisLoop = false;
        if (!child.started || child.lastTime == kUnapplied)
            continue;
        child.lastTime = kUnapplied;
        if (child.isSequence) {
            Rewind(child);
            // With -1 the nested sequence's next placing counts as its first, so it does not try
            // to finish a pass that was just rewound.
            child.lastLoop = -1;
            child.prevSeqTime = -1;
        } else {
            // Writes the start value captured earlier; started stays set, so the next pass replays
            // from it instead of reading a new one. The child's onUpdate fires here too.
            ApplyAt(child, 0, 0);
        }
    }
    sequence.prevSeqTime = -1;
}

bool TweenManager::RenderChildren(TweenRecord& sequence, double seqTime) {
    const std::uint32_t generation = sequence.generation;
    const bool atEnd = seqTime >= sequence.duration - kEpsilon;
    // raw counts from the child's place in the sequence and includes its delay. With delay 0.5 a
    // child is reached at 0.6 but not at exactly 0.5, unless it has no duration or the sequence is
    // at its end.
    auto reached = [&](const TweenRecord& child, double raw) {
        return raw > child.delay + kEpsilon ||
               (raw >= child.delay - kEpsilon && (child.duration <= 0 || atEnd));
    };
    // Tweens not reached any more (a backward pass) go back to their start, latest first.
    for (auto it = sequence.items.rbegin(); it != sequence.items.rend(); ++it) {
        if (it->child == kNone)
            continue;
        TweenRecord& child = (*_pool)[it->child];
        if (!child.started || child.lastTime == kUnapplied || reached(child, seqTime - it->time))
            continue;
        child.lastTime = kUnapplied;
        child.completedThisLoop = false;
        if (child.isSequence) {
            Rewind(child);
            child.lastLoop = -1;
        } else {
            ApplyAt(child, 0, 0);
        }
        if (sequence.generation != generation)
            return false;
    }
    // A value of -1 lets a callback at time 0 fire. On a backward pass the previous time is the
    // larger one, so the test below cannot hold.
    const double previous = sequence.prevSeqTime;
    for (std::size_t i = 0; i < sequence.items.size(); ++i) {
        const SequenceItem& item = sequence.items[i];
        if (item.child == kNone) {
            // Reached now but not at the previous pass, with the same tolerance both times: a pass
            // that lands just short of the callback's time fires it once, not again next frame.
            if (item.callback && previous + kEpsilon < item.time && item.time <= seqTime + kEpsilon) {
                item.callback();
                if (sequence.generation != generation)
                    return false;
            }
            continue;
        }
        TweenRecord& child = (*_pool)[item.child];
        const double raw = seqTime - item.time;
        if (!reached(child, raw))
            continue;
        // Once capped at its span, a finished child gives the same time every frame and is
        // skipped, so it does not overwrite a later tween of the same property.
        const double local = std::min(raw, child.Span());
        if (local == child.lastTime)
            continue;
        // Starting only when reached, after the items before it are placed, lets the child read
        // the value they left.
        if (!child.started) {
            Startup(child);
            if (sequence.generation != generation)
                return false;
        }
        const bool childDone = Place(child, local - child.delay);
        if (sequence.generation != generation)
            return false;
        child.lastTime = local;
        // Children do not go through Finish, which would kill them and leave nothing to replay.
        // The flag keeps onComplete to once per pass.
        if (childDone && !child.completedThisLoop) {
            child.completedThisLoop = true;
            if (child.onComplete)
                child.onComplete();
            if (sequence.generation != generation)
                return false;
        }
    }
    sequence.prevSeqTime = seqTime;
    return true;
}

// [SECTION] Completing and killing
void TweenManager::Finish(TweenRecord& record) {
    const std::uint32_t generation = record.generation;
    if (record.onComplete)
        record.onComplete();
    if (record.generation != generation)
        return;
    KillRecord(record);
}

void TweenManager::CompleteRecord(TweenRecord& record) {
    if (record.state != TweenRecord::State::Active) {
        if (record.state == TweenRecord::State::Nested)
            Log::Warning("A tween inside a sequence ends with it");
        return;
    }
    // This can run outside Update, so it takes its own scope: the generation checks below read the
    // record after callbacks have run.
    BusyScope busy(_busy);
    const std::uint32_t generation = record.generation;
    if (!record.started) {
        Startup(record);
        if (record.generation != generation)
            return;
    }
    bool alive = true;
    if (record.loops < 0) {
        // Endless: end the current pass.
        if (record.isSequence) {
            // A backward pass ends at time 0, a forward one at the full duration. A sequence not
            // yet placed has lastLoop -1, which counts as loop 0.
            const bool backward =
                record.loopType == LoopType::Yoyo && (std::max(0L, record.lastLoop) % 2 == 1);
            alive = RenderChildren(record, backward ? 0 : record.duration);
        } else {
            // With duration 2 and 5 seconds past the delay, this is loop 2, shown at its end.
            // During the delay the quotient is negative and is raised to loop 0.
            const double turns = record.duration > 0 ? (record.elapsed - record.delay) / record.duration : 0;
            ApplyAt(record, std::max(0L, static_cast<long>(std::floor(turns))), 1);
        }
    } else {
        // A time beyond any real length takes the finished branch, which lands on the last loop's
        // end.
        Place(record, std::numeric_limits<double>::max() / 4);
    }
    if (!alive || record.generation != generation)
        return;
    Finish(record);
}

// State and generation change before onKill runs, so handles are stale at once and a second kill
// from inside the callback returns at the first check.
void TweenManager::KillRecord(TweenRecord& record, bool quietly) {
    if (!record.Live())
        return;
    record.state = TweenRecord::State::Dead;
    ++record.generation;
    _hasDead = true;
    for (const SequenceItem& item : record.items) {
        if (item.child == kNone)
            continue;
        TweenRecord& child = (*_pool)[item.child];
        // Children end with their sequence, but their own onKill is not called.
        if (child.Live()) {
            child.state = TweenRecord::State::Dead;
            ++child.generation;
        }
    }
    // Callbacks are released at compaction, never while one of them may be running.
    if (!quietly && record.onKill) {
        BusyScope busy(_busy);
        record.onKill();
    }
}

// [SECTION] Finding by target, counting, compaction
bool TweenManager::HasTarget(const TweenRecord& record, const void* target) const {
    if (record.target == target)
        return true;
    for (const SequenceItem& item : record.items)
        if (item.child != kNone && HasTarget((*_pool)[item.child], target))
            return true;
    return false;
}

// Works on top-level records: a sequence holding one matching tween ends whole and counts once.
// Tweens made by callbacks meanwhile lie past the stored size and survive.
int TweenManager::Kill(const void* target, bool complete) {
    if (!target)
        return 0;
    BusyScope busy(_busy);
    int count = 0;
    const std::size_t size = _active.size();
    for (std::size_t i = 0; i < size; ++i) {
        TweenRecord& record = (*_pool)[_active[i]];
        if (record.state != TweenRecord::State::Active || !HasTarget(record, target))
            continue;
        ++count;
        if (complete)
            CompleteRecord(record);
        else
            KillRecord(record);
    }
    return count;
}

int TweenManager::KillAll(bool complete) {
    BusyScope busy(_busy);
    int count = 0;
    const std::size_t size = _active.size();
    for (std::size_t i = 0; i < size; ++i) {
        TweenRecord& record = (*_pool)[_active[i]];
        if (record.state != TweenRecord::State::Active)
            continue;
        // A record already ended by an earlier callback fails the state test above, so it is not
        // counted.
        ++count;
        if (complete)
            CompleteRecord(record);
        else
            KillRecord(record);
    }
    return count;
}

// Paused and delayed tweens count as well, since only the state is tested.
bool TweenManager::IsTweening(const void* target) const {
    if (!target)
        return false;
    for (std::uint32_t index : _active) {
        const TweenRecord& record = (*_pool)[index];
        if (record.state == TweenRecord::State::Active && HasTarget(record, target))
            return true;
    }
    return false;
}

// _active can still list records that died or joined a sequence until Compact drops them, so its
// size may be too high.
std::size_t TweenManager::ActiveCount() const {
    return static_cast<std::size_t>(std::count_if(
        _active.begin(), _active.end(),
        [this](std::uint32_t index) { return (*_pool)[index].state == TweenRecord::State::Active; }));
}

// Call only when _busy is 0: releasing destroys callbacks, and erasing shifts entries that a
// running loop reads by index.
void TweenManager::Compact() {
    _hasDead = false;
    for (std::uint32_t index : _active) {
        TweenRecord& record = (*_pool)[index];
        if (record.state == TweenRecord::State::Dead)
            _pool->Release(record);
    }
    // Released records are Free by now, and nested ones are reached through their sequence, so
    // both leave the list. The rest keep their order, and with it the order of updates.
    std::erase_if(
        _active, [this](std::uint32_t index) { return (*_pool)[index].state != TweenRecord::State::Active; });
}

}  // namespace engine
