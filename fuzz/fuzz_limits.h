// Shared limits of the fuzz targets: the largest input they look at and
// the output capacity they give the writers.
#pragma once

#include <cstddef>

namespace ridgel::fuzz {

// Inputs above this are ignored: every format's interesting structure
// (headers, counts, a few records) fits well inside it.
constexpr size_t kMaxInput = 64 * 1024;
// Output capacity for writers: more than any template read from kMaxInput
// bytes can need in any format (derived segments included).
constexpr size_t kOutputCapacity = 4 * 1024 * 1024;

}  // namespace ridgel::fuzz
