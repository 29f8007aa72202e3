// The process's usable processors from its CPU affinity mask.
#include "common/processors.h"

#include <sched.h>

#include <cerrno>
#include <cstddef>
#include <memory>
#include <thread>

namespace ridgel::tools {

int usableProcessorCount() {
  // A mask of the default size covers 1024 processors; a machine with more
  // gets EINVAL, and a larger mask is tried.
  for (int cpus = CPU_SETSIZE; cpus <= (1 << 16); cpus *= 2) {
    const std::size_t bytes = CPU_ALLOC_SIZE(cpus);
    std::unique_ptr<cpu_set_t, void (*)(cpu_set_t*)> mask(CPU_ALLOC(cpus), [](cpu_set_t* m) { CPU_FREE(m); });
    if (!mask) break;
    CPU_ZERO_S(bytes, mask.get());
    if (::sched_getaffinity(0, bytes, mask.get()) == 0) {
      const int count = CPU_COUNT_S(bytes, mask.get());
      if (count > 0) return count;
      break;
    }
    if (errno != EINVAL) break;
  }
  const unsigned machine = std::thread::hardware_concurrency();
  return machine > 0 ? static_cast<int>(machine) : 1;
}

}  // namespace ridgel::tools
