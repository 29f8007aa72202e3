// The application's finger and image callbacks per sensor id, as
// RdCapStartCapture records them. Entries are filled in order and never
// emptied; a short lock of the table's own keeps every entry whole for the
// relays, which copy the callbacks out and call them without that lock.
#pragma once

#include <atomic>
#include <mutex>

#include "ridgel/ridgel_capture.h"

namespace ridgel {

struct SensorCallbacks {
  RdCapImageCallback image = nullptr;
  RdCapFingerCallback finger = nullptr;
};

class SensorCallbackTable {
 public:
  static constexpr int kEntries = 32;
  static constexpr int kIdCapacity = 12;  // 11 characters and the NUL

  // Ids this table can hold: not null, at most 11 characters.
  static bool fits(const char* id);

  // Records the callbacks at id's entry, or at the first free entry when id
  // has none. Returns the entry, or -1 when the table is full (or the id
  // does not fit).
  int record(const char* id, RdCapFingerCallback finger, RdCapImageCallback image);

  // The entry whose id equals id exactly, with a copy of its callbacks; -1
  // when there is none.
  int find(const char* id, SensorCallbacks* callbacks) const;

  // Empties every entry.
  void clear();

  // Relays of the entry's sensor waiting for the capture mutex, and the flag
  // that tells them to give up while the sensor is stopped from inside a
  // callback.
  std::atomic<int>& waiting(int entry) { return waiting_[entry]; }
  std::atomic<bool>& stopping(int entry) { return stopping_[entry]; }

 private:
  struct Entry {
    char id[kIdCapacity] = {};
    SensorCallbacks callbacks;
  };

  mutable std::mutex mutex_;
  Entry entries_[kEntries];
  std::atomic<int> waiting_[kEntries] = {};
  std::atomic<bool> stopping_[kEntries] = {};
};

}  // namespace ridgel
