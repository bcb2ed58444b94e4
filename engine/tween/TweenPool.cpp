/*
 * Lends out tween records and takes them back, cleared, for reuse. Each record sits in its own
 * heap block and keeps its index for life, so references stay valid as the pool grows. Acquire
 * tries the two spare lists before Make adds a record, and Release picks the list by whether the
 * record has room for sequence items.
 */
#include "engine/tween/TweenPool.h"

#include "engine/tween/TweenRecord.h"

namespace engine {

TweenPool::TweenPool() = default;
// Defined here because destroying the unique_ptrs needs the complete TweenRecord type.
TweenPool::~TweenPool() = default;

TweenRecord& TweenPool::Make() {
    auto record = std::make_unique<TweenRecord>();
    record->index = static_cast<std::uint32_t>(_records.size());
    _records.push_back(std::move(record));
    // Room for every record means Release can push without allocating.
    _free.reserve(_records.capacity());
    _freeWithItems.reserve(_records.capacity());
    return *_records.back();
}

void TweenPool::Reserve(std::size_t count) {
    _records.reserve(count);
    _free.reserve(count);
    _freeWithItems.reserve(count);
    while (_records.size() < count)
        _free.push_back(Make().index);
}

TweenRecord& TweenPool::Acquire(bool forSequence) {
    std::vector<std::uint32_t>* from = forSequence ? &_freeWithItems : &_free;
    if (from->empty())
        from = forSequence ? &_free : &_freeWithItems;
    if (from->empty())
        return Make();
    const std::uint32_t index = from->back();
    from->pop_back();
    return *_records[index];
}

void TweenPool::Release(TweenRecord& record) {
    if (record.state == TweenRecord::State::Free)
        return;
    // Children go first, while the item list still names them.
    for (const SequenceItem& item : record.items)
        if (item.child != kNone)
            Release(*_records[item.child]);
    // Killing already raised the generation; a record still live is raised here, so old handles
    // fail either way.
    const std::uint32_t generation = record.generation + (record.Live() ? 1 : 0);
    const std::uint32_t index = record.index;
    // Keep the containers' capacity so the next user of this record allocates nothing.
    std::vector<glm::vec3> points = std::move(record.points);
    std::vector<float> lengths = std::move(record.lengths);
    std::vector<SequenceItem> items = std::move(record.items);
    points.clear();
    lengths.clear();
    items.clear();
    record = TweenRecord{};
    record.generation = generation;
    record.index = index;
    record.points = std::move(points);
    record.lengths = std::move(lengths);
    record.items = std::move(items);
    (record.items.capacity() > 0 ? _freeWithItems : _free).push_back(index);
}

}  // namespace engine
