// Hand-over of results as NBIS hands them out: plain arrays allocated with
// malloc, which the caller releases with free.
#pragma once

#include <cstdlib>
#include <cstring>
#include <vector>

namespace ridgel::nbis {

// A malloc copy of values (at least one byte is allocated, so an empty
// vector gives a valid pointer too), or null when memory runs out.
template <typename T>
T* malloc_copy(const std::vector<T>& values) {
  const size_t bytes = values.size() * sizeof(T);
  auto* out = static_cast<T*>(std::malloc(bytes > 0 ? bytes : 1));
  if (out != nullptr && bytes > 0) std::memcpy(out, values.data(), bytes);
  return out;
}

}  // namespace ridgel::nbis
