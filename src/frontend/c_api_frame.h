// The common frame of the exports that work on a context: lock the slot,
// make one call on its engine, unlock, and let no exception out.
#pragma once

#include "frontend/context/context_table.h"

namespace ridgel {

// Runs call(context) with context id's mutex held. Returns -112 when the id
// is outside 0..31 or its slot is empty, -113 when the call throws, else the
// call's result. The slot is unlocked on every path.
template <typename Call>
int callOnContext(int id, Call&& call) {
  try {
    ContextLock lock(contextTable(), id);
    if (!lock) return -112;
    return call(*lock.get());
  } catch (...) {
    return -113;
  }
}

}  // namespace ridgel
