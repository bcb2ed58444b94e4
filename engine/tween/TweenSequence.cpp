// Building sequences: tweens, intervals and callbacks laid out on a sequence's timeline before
// it starts.

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/tween/TweenRecord.h"

namespace engine {
namespace {

// Room made at once for a sequence's first item: a timeline of a few tweens and callbacks then
// grows no further, and the room stays with the record for the sequences that reuse it.
constexpr std::size_t kFirstItemsRoom = 8;

void AddSequenceItem(TweenRecord& sequence, SequenceItem item) {
    if (sequence.items.capacity() == 0)
        sequence.items.reserve(kFirstItemsRoom);
    sequence.items.push_back(std::move(item));
}

}  // namespace

bool TweenManager::AddToSequence(TweenRecord& sequence, const TweenId& childId, int mode, float atSeconds) {
    // mode: 0 append, 1 join, 2 insert, 3 interval, 4 prepend interval.
    if (sequence.started) {
        Log::Error("A sequence cannot be changed once it has started");
        return false;
    }
    if (mode == 3) {
        sequence.duration += std::max(0.0f, atSeconds);
        return true;
    }
    if (mode == 4) {
        const double shift = std::max(0.0f, atSeconds);
        for (SequenceItem& item : sequence.items)
            item.time += shift;
        sequence.lastInsert += shift;
        sequence.duration += static_cast<float>(shift);
        return true;
    }
    TweenRecord* child = childId.manager == this ? Resolve(childId) : nullptr;
    if (!child || child == &sequence || child->state != TweenRecord::State::Active || child->started) {
        Log::Error("Only a tween that has not started and is in no sequence can be added to a sequence");
        return false;
    }
    double at = sequence.duration;
    if (mode == 1)
        at = sequence.lastInsert;
    if (mode == 2)
        at = std::max(0.0f, atSeconds);
    child->state = TweenRecord::State::Nested;
    child->parent = sequence.index;
    if (child->loops < 0)
        Log::Warning("An endless tween inside a sequence plays once");
    AddSequenceItem(sequence, SequenceItem{child->index, at, {}});
    sequence.lastInsert = at;
    sequence.duration = std::max(sequence.duration, static_cast<float>(at + child->Span()));
    _hasDead = true;  // the child leaves the active list at the next compaction
    return true;
}

namespace {
Sequence& AddItem(Sequence& sequence, const TweenId& child, int mode, float at) {
    if (auto* r = TweenManager::Resolve(sequence); r && r->isSequence)
        sequence.manager->AddToSequence(*r, child, mode, at);
    return sequence;
}
}  // namespace

Sequence& Sequence::Append(const TweenId& tween) {
    return AddItem(*this, tween, 0, 0);
}
Sequence& Sequence::Join(const TweenId& tween) {
    return AddItem(*this, tween, 1, 0);
}
Sequence& Sequence::Insert(float atSeconds, const TweenId& tween) {
    return AddItem(*this, tween, 2, atSeconds);
}
Sequence& Sequence::AppendInterval(float seconds) {
    return AddItem(*this, {}, 3, seconds);
}
Sequence& Sequence::PrependInterval(float seconds) {
    return AddItem(*this, {}, 4, seconds);
}

Sequence& Sequence::AppendCallback(TweenCallback callback) {
    if (auto* r = TweenManager::Resolve(*this); r && r->isSequence)
        return InsertCallback(r->duration, std::move(callback));
    return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, TweenCallback callback) {
    auto* r = TweenManager::Resolve(*this);
    if (!r || !r->isSequence)
        return *this;
    if (r->started) {
        Log::Error("A sequence cannot be changed once it has started");
        return *this;
    }
    const double at = std::max(0.0f, atSeconds);
    AddSequenceItem(*r, SequenceItem{kNone, at, std::move(callback)});
    r->duration = std::max(r->duration, static_cast<float>(at));
    return *this;
}

}  // namespace engine
