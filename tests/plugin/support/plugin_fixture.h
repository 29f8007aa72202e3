// Shared helpers of the plug-in tests: a fixture that starts every test with
// an empty fake bus, and a recorder for the callbacks the plug-in calls.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "fake_libusb.h"
#include "ridgel/ridgel_capture.h"

namespace plugintest {

constexpr uint16_t kAesVendor = 0x08ff;
constexpr uint16_t kAes1610Product = 0x1600;

// How long a test waits for what the plug-in's threads do: far longer than
// they need even on a loaded machine, so that only a fault runs it out.
constexpr std::chrono::milliseconds kWaitLimit = std::chrono::seconds(30);

// Polls condition until it holds or kWaitLimit has passed; returns whether
// it held.
bool waitUntil(const std::function<bool()>& condition);

// Resets the fake libusb before and after each test and tells it how to see
// whether the caller holds usbMutex.
class FakeUsbTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// One callback as the plug-in made it.
struct Event {
  std::string id;
  int event = 0;  // finger or status event; 0 for an image
  int width = 0;
  int height = 0;
  int resX = 0;
  int resY = 0;
  std::vector<uint8_t> pixels;
};

// Collects the callbacks of every capture object and driver (they are plain
// function pointers, so the recorder is process-wide). Thread-safe.
class Recorder {
 public:
  static Recorder& instance();
  void clear();
  std::vector<Event> events();
  // Waits until predicate(events) holds or kWaitLimit passes; returns
  // whether it held.
  bool waitFor(const std::function<bool(const std::vector<Event>&)>& predicate);
  // Runs inside finger or status callbacks, after recording (null: none).
  void setAction(std::function<void(const Event&)> action);

  static void status(const char* id, int event);
  static void finger(const char* id, int event);
  static void image(const char* id, int width, int height, const unsigned char* raw, int resX,
                    int resY);

 private:
  void add(Event event);
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Event> events_;
  std::function<void(const Event&)> action_;
};

// The events of one kind (0 images) in order, as codes.
std::vector<int> eventCodes(const std::vector<Event>& events);
int countEvents(const std::vector<Event>& events, const std::string& id, int event);

// Running threads of this process (from /proc/self/task).
int threadCount();
// threadCount() once it equals `expected`, or after kWaitLimit of waiting
// for threads that were joined to leave the list.
int threadCountSettledAt(int expected);

}  // namespace plugintest
