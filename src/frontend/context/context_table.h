// The process-wide table of 32 numbered contexts, each slot with its own
// mutex, so that work on one context is serialised and different contexts
// run in parallel.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "frontend/context/ridgel_context_base.h"

namespace ridgel {

// Makes a new, uninitialised context; may throw std::bad_alloc.
using ContextFactory = std::unique_ptr<RidgelContextBase> (*)();

// Thread-safe for lockContext/unlockContext/createContext/destroyContext.
// initialize and finalize must not run while any other call runs.
class ContextTable {
 public:
  static constexpr int kSlots = 32;

  constexpr ContextTable() = default;
  ContextTable(const ContextTable&) = delete;
  ContextTable& operator=(const ContextTable&) = delete;

  // Creates context 0. Returns 0, -1 when already initialised, -7 when the
  // context cannot be made, or the negative code of its initialize.
  int initialize();
  // Deletes every context and clears the initialised flag. Returns 0.
  int finalize();
  // Takes the first free slot and writes its id (before the outcome is
  // known). Returns 0, -7 when no slot is free or the context cannot be
  // made, or the negative code of the context's initialize.
  int createContext(int* id);
  // Returns 0, -111 for an empty slot, -112 for an id outside 0..31.
  int destroyContext(int id);
  // Returns the context with mutex id held, or null with no mutex held
  // (id outside 0..31 or empty slot). Pair with unlockContext(id).
  RidgelContextBase* lockContext(int id);
  void unlockContext(int id);
  // The exit handler: deletes every remaining context.
  void destroyAll();

  bool initialized() const { return initialized_.load(std::memory_order_acquire); }

  // Replaces the factory that makes new contexts (null restores the engine
  // context). For tests that run the exports over a fake engine.
  void TEST_setFactory(ContextFactory factory) { factory_ = factory; }

 private:
  // A new, uninitialised context; null when it cannot be made.
  std::unique_ptr<RidgelContextBase> makeContext() const;
  // The context's initialize result; -7 when it throws.
  static int initializeContext(RidgelContextBase* context);
  void deleteAllSlots();

  std::atomic<bool> initialized_{false};
  std::atomic<RidgelContextBase*> slots_[kSlots]{};
  std::mutex mutexes_[kSlots];
  ContextFactory factory_ = nullptr;
};

// The library's table; its exit handler is registered when the library loads.
ContextTable& contextTable();

// Holds a context's slot mutex for the lifetime of the guard, so an
// exception inside the call never leaves the slot locked.
class ContextLock {
 public:
  ContextLock(ContextTable& table, int id) : table_(table), id_(id), context_(table.lockContext(id)) {}
  ~ContextLock() {
    if (context_ != nullptr) table_.unlockContext(id_);
  }
  ContextLock(const ContextLock&) = delete;
  ContextLock& operator=(const ContextLock&) = delete;

  RidgelContextBase* operator->() const { return context_; }
  RidgelContextBase* get() const { return context_; }
  explicit operator bool() const { return context_ != nullptr; }

 private:
  ContextTable& table_;
  int id_;
  RidgelContextBase* context_;
};

}  // namespace ridgel
