#include "engine/core/Object.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<std::uint64_t> nextInstanceId{1};
}

Object::Object() : _instanceId(nextInstanceId.fetch_add(1)) {}
Object::~Object() = default;

}  // namespace engine
