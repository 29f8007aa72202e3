// The plug-in tests' fixture and callback recorder.
#include "support/plugin_fixture.h"

#include <dirent.h>

#include <chrono>
#include <thread>

#include "usb_mutex.h"

namespace plugintest {

namespace {
// Installed as the fake's lock probe, so the fake can ask whether the caller holds the driver's
// USB mutex.
bool usbMutexHeld() { return usbMutex.heldByCaller(); }
}  // namespace

// Polls every 2 ms until kWaitLimit. The condition is checked once more at the deadline, so a late
// success still counts.
bool waitUntil(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void FakeUsbTest::SetUp() {
  fakeusb::reset();
  fakeusb::setLockProbe(&usbMutexHeld);
  Recorder::instance().clear();
}

void FakeUsbTest::TearDown() {
  // The action is cleared before the reset, so no callback that fires later runs a test's action.
  Recorder::instance().setAction(nullptr);
  fakeusb::reset();
}

Recorder& Recorder::instance() {
  // The recorder is never deleted, so callbacks that arrive late in process exit still find it.
  static Recorder* recorder = new Recorder();
  return *recorder;
}

void Recorder::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  events_.clear();
}

std::vector<Event> Recorder::events() {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_;
}

bool Recorder::waitFor(const std::function<bool(const std::vector<Event>&)>& predicate) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate runs under the recorder's lock and must not call back into the recorder.
  return changed_.wait_for(lock, kWaitLimit, [&] { return predicate(events_); });
}

void Recorder::setAction(std::function<void(const Event&)> action) {
  std::lock_guard<std::mutex> lock(mutex_);
  action_ = std::move(action);
}

void Recorder::add(Event event) {
  std::function<void(const Event&)> action;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(event);
    // The action is copied under the lock and run after it is released, so an action may call back
    // into the recorder. Image events carry event 0 and never trigger it.
    action = action_;
  }
  changed_.notify_all();
  if (action && event.event != 0) action(event);
}

void Recorder::status(const char* id, int event) {
  instance().add(Event{id, event, 0, 0, 0, 0, {}});
}

void Recorder::finger(const char* id, int event) {
  instance().add(Event{id, event, 0, 0, 0, 0, {}});
}

void Recorder::image(const char* id, int width, int height, const unsigned char* raw, int resX,
                     int resY) {
  Event e{id, 0, width, height, resX, resY, {}};
  if (raw != nullptr && width > 0 && height > 0) {
    // Exactly width * height bytes are copied. A null buffer or a non-positive size records the
    // event without pixels.
    e.pixels.assign(raw, raw + static_cast<size_t>(width) * static_cast<size_t>(height));
  }
  instance().add(std::move(e));
}

std::vector<int> eventCodes(const std::vector<Event>& events) {
  std::vector<int> codes;
  for (const Event& e : events) codes.push_back(e.event);
  return codes;
}

int countEvents(const std::vector<Event>& events, const std::string& id, int event) {
  int n = 0;
  for (const Event& e : events) {
    if (e.id == id && e.event == event) ++n;
  }
  return n;
}

int threadCount() {
  // Sanitizer runtimes start a helper thread with the first thread the
  // process creates; make it exist before counting.
  static const bool warmedUp = [] {
    std::thread([] {}).join();
    return true;
  }();
  (void)warmedUp;
  // Counts the entries of /proc/self/task other than "." and ".."; returns -1 if the directory
  // cannot be opened.
  DIR* dir = opendir("/proc/self/task");
  if (dir == nullptr) return -1;
  int n = 0;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') ++n;
  }
  closedir(dir);
  return n;
}

int threadCountSettledAt(int expected) {
  // pthread_join returns once the thread has finished, but the kernel may
  // list the exiting task a little longer on a loaded machine.
  int n = threadCount();
  // If the count does not reach expected within kWaitLimit, the last count read is returned for
  // the caller to compare.
  waitUntil([&] { return (n = threadCount()) == expected; });
  return n;
}

}  // namespace plugintest
