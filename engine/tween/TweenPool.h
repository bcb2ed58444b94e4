#pragma once
// The tween engine's record pool: records are made on demand, handed out from a free list and
// returned to it with their containers' capacity kept, so a warmed-up game makes no new records
// and allocates nothing when tweens come and go.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

struct TweenRecord;

class TweenPool {
public:
    TweenPool();
    ~TweenPool();
    TweenPool(const TweenPool&) = delete;
    TweenPool& operator=(const TweenPool&) = delete;

    // Records made so far, in use or spare.
    std::size_t Size() const { return _records.size(); }
    TweenRecord& operator[](std::uint32_t index) { return *_records[index]; }
    const TweenRecord& operator[](std::uint32_t index) const { return *_records[index]; }
    // Makes records up to `count` in all, spare.
    void Reserve(std::size_t count);
    // A spare record (a new one when none is spare); its state is still Free. A sequence gets a
    // record that held a sequence's items before where there is one, so its timeline reuses their
    // room; a tween gets one that did not, so that room is kept for sequences.
    TweenRecord& Acquire(bool forSequence = false);
    // Returns the record, and the records of a sequence's tweens, to the spare list; handles to
    // them read as inactive from now on.
    void Release(TweenRecord& record);

private:
    TweenRecord& Make();

    std::vector<std::unique_ptr<TweenRecord>> _records;
    // Spare records without and with room for sequence items.
    std::vector<std::uint32_t> _free;
    std::vector<std::uint32_t> _freeWithItems;
};

}  // namespace engine
