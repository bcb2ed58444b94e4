#pragma once
// Counts heap allocations made through the global operator new, for benchmarks that report how many
// allocations a frame makes. Link common/AllocationCounter.cpp (it replaces operator new) into the
// benchmark executable to use it.

#include <cstdint>

namespace bench {

std::uint64_t AllocationCount();

}  // namespace bench
