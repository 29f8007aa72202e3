// The context table: slot allocation, locking and the exit handler.
#include "frontend/context/context_table.h"

#include <cstdlib>
#include <new>

#include "frontend/context/ridgel_context.h"

namespace ridgel {

namespace {

bool validId(int id) { return id >= 0 && id < ContextTable::kSlots; }

ContextTable gTable;

void destroyAllAtExit() { gTable.destroyAll(); }

// Registers the exit handler when the library is loaded.
const bool gExitHandlerRegistered = std::atexit(destroyAllAtExit) == 0;

}  // namespace

ContextTable& contextTable() {
  (void)gExitHandlerRegistered;
  return gTable;
}

std::unique_ptr<RidgelContextBase> ContextTable::makeContext() const {
  try {
    if (factory_ != nullptr) return factory_();
    return std::make_unique<RidgelContext>();
  } catch (...) {
    return nullptr;
  }
}

// A context's initialize answers failures with codes; anything it throws
// counts as a failure to allocate.
int ContextTable::initializeContext(RidgelContextBase* context) {
  try {
    return context->initialize();
  } catch (...) {
    return -7;
  }
}

int ContextTable::initialize() {
  if (initialized()) return -1;
  // Slot 0 is filled without its mutex: the table is not published yet.
  std::unique_ptr<RidgelContextBase> context = makeContext();
  if (context == nullptr) return -7;
  const int result = initializeContext(context.get());
  if (result < 0) return result;
  slots_[0].store(context.release(), std::memory_order_release);
  initialized_.store(true, std::memory_order_release);
  return 0;
}

int ContextTable::createContext(int* id) {
  for (int i = 0; i < kSlots; ++i) {
    if (slots_[i].load(std::memory_order_acquire) != nullptr) continue;
    std::lock_guard<std::mutex> guard(mutexes_[i]);
    if (slots_[i].load(std::memory_order_relaxed) != nullptr) continue;  // taken meanwhile
    *id = i;
    std::unique_ptr<RidgelContextBase> context = makeContext();
    if (context == nullptr) return -7;
    // The slot is taken before the long initialisation, with its mutex held:
    // a creation on another thread passes over it at its first look and
    // initialises its own context meanwhile, and a call on this id waits.
    RidgelContextBase* const placed = context.release();
    slots_[i].store(placed, std::memory_order_release);
    const int result = initializeContext(placed);
    if (result < 0) delete slots_[i].exchange(nullptr, std::memory_order_acq_rel);
    return result;
  }
  return -7;
}

int ContextTable::destroyContext(int id) {
  if (!validId(id)) return -112;
  std::lock_guard<std::mutex> guard(mutexes_[id]);
  RidgelContextBase* context = slots_[id].exchange(nullptr, std::memory_order_acq_rel);
  if (context == nullptr) return -111;
  delete context;
  return 0;
}

RidgelContextBase* ContextTable::lockContext(int id) {
  if (!validId(id)) return nullptr;
  mutexes_[id].lock();
  RidgelContextBase* context = slots_[id].load(std::memory_order_acquire);
  if (context == nullptr) mutexes_[id].unlock();
  return context;
}

void ContextTable::unlockContext(int id) {
  if (validId(id)) mutexes_[id].unlock();
}

void ContextTable::deleteAllSlots() {
  for (int i = 0; i < kSlots; ++i) {
    std::lock_guard<std::mutex> guard(mutexes_[i]);
    delete slots_[i].exchange(nullptr, std::memory_order_acq_rel);
  }
}

int ContextTable::finalize() {
  initialized_.store(false, std::memory_order_release);
  deleteAllSlots();
  return 0;
}

void ContextTable::destroyAll() {
  deleteAllSlots();
  initialized_.store(false, std::memory_order_release);
}

}  // namespace ridgel
