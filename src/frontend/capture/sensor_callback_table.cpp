// Recording and looking up the application's callbacks per sensor id.
#include "frontend/capture/sensor_callback_table.h"

#include <cstring>

namespace ridgel {

bool SensorCallbackTable::fits(const char* id) {
  // strnlen stops at 12, so an id of 12 or more characters measures 12 and is refused without
  // being read past that.
  return id != nullptr && strnlen(id, kIdCapacity) < static_cast<std::size_t>(kIdCapacity);
}

int SensorCallbackTable::record(const char* id, RdCapFingerCallback finger, RdCapImageCallback image) {
  if (!fits(id) || id[0] == '\0') return -1;
  std::lock_guard<std::mutex> lock(mutex_);
  for (int i = 0; i < kEntries; ++i) {
    Entry& e = entries_[i];
    // Entries fill in order and are emptied only all together, so the first empty entry ends the
    // used ones. Reaching it means id is new, and the entry is claimed there and matched by the
    // next test.
    if (e.id[0] == '\0') std::strcpy(e.id, id);
    if (std::strcmp(e.id, id) == 0) {
      e.callbacks.finger = finger;
      e.callbacks.image = image;
      return i;
    }
  }
  return -1;
}

int SensorCallbackTable::find(const char* id, SensorCallbacks* callbacks) const {
  // The empty id is refused, since it would match every free entry.
  if (!fits(id) || id[0] == '\0') return -1;
  std::lock_guard<std::mutex> lock(mutex_);
  for (int i = 0; i < kEntries; ++i) {
    if (std::strcmp(entries_[i].id, id) == 0) {
      if (callbacks != nullptr) *callbacks = entries_[i].callbacks;
      return i;
    }
  }
  return -1;
}

void SensorCallbackTable::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The waiting counts and stopping flags are left as they are.
  for (Entry& e : entries_) e = Entry();
}

}  // namespace ridgel
