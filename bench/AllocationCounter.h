#pragma once

#include <atomic>
#include <cstddef>

// Counts heap allocations made through operator new in this binary.
namespace bench {
inline std::atomic<long long> allocations{0};
}  // namespace bench
