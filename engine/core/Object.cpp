#include "engine/core/Object.h"

#include <atomic>

namespace engine {
namespace {
// Ids are handed to each thread in blocks, so that making an object costs no locked instruction
// (which would wait for the stores of the object made before it); they stay unique and small.
constexpr std::uint64_t kIdBlock = 1024;
std::atomic<std::uint64_t> nextIdBlock{1};

std::uint64_t NextInstanceId() {
    thread_local std::uint64_t next = 0, end = 0;
    if (next == end) {
        next = nextIdBlock.fetch_add(kIdBlock, std::memory_order_relaxed);
        end = next + kIdBlock;
    }
    return next++;
}
}  // namespace

Object::Object() : _instanceId(NextInstanceId()) {}
Object::~Object() = default;

}  // namespace engine
