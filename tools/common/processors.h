// How many processors the tool may run on.
#pragma once

namespace ridgel::tools {

// The processors the process may run on (its CPU affinity, as taskset or a
// container's cpuset leave it); where that cannot be read, the machine's
// processor count; at least 1.
int usableProcessorCount();

}  // namespace ridgel::tools
