// Driver start and stop from several host threads while the capture loop
// calls back: no race, no deadlock, claims and releases balance.
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "sensor_driver.h"
#include "support/plugin_fixture.h"
#include "support/usb_helpers.h"
#include "usb_mutex.h"

namespace plugintest {
namespace {

constexpr uint16_t kProduct = 0x4243;

// Reports a finger on every other acquisition, so callbacks keep running.
class FlickeringDriver : public RdSensorDriver {
 public:
  explicit FlickeringDriver(usb_dev_handle* handle, const char* id = "Flick1")
      : RdSensorDriver(handle, id, "1") {}
  ~FlickeringDriver() override { stopCapture(); }

 protected:
  Acquisition acquire() override {
    {
      std::lock_guard<UsbMutex> lock(usbMutex);
      char packet[4];
      usb_bulk_read(usbHandle(), 0x81, packet, sizeof packet, 100);
    }
    Acquisition a;
    a.fingerPresent = (++count_ % 2) == 0;
    a.width = 1;
    a.height = 1;
    a.pixels = &pixel_;
    return a;
  }

 private:
  int count_ = 0;
  unsigned char pixel_ = 7;
};

using SensorDriverConcurrency = FakeUsbTest;

TEST_F(SensorDriverConcurrency, HostThreadsStartAndStopWhileCallbacksRun) {
  const int key = fakeusb::plug(fakeusb::bulkDevice(0x1234, kProduct, 1));
  usb_dev_handle* handle = openDevice(0x1234, kProduct);
  ASSERT_NE(handle, nullptr);
  const int threadsBefore = threadCount();
  {
    FlickeringDriver driver(handle);
    std::atomic<int> started{0};
    std::vector<std::thread> hosts;
    for (int t = 0; t < 3; ++t) {
      hosts.emplace_back([&] {
        for (int i = 0; i < 10; ++i) {
          if (driver.startCapture(&Recorder::finger, &Recorder::image, 0) == RD_CAP_OK) ++started;
          usleep(2000);
          driver.isPresent();
          driver.stopCapture();
        }
      });
    }
    for (std::thread& t : hosts) t.join();
    EXPECT_GT(started.load(), 0);
  }
  const fakeusb::Counters counters = fakeusb::counters(key);
  EXPECT_EQ(counters.claims, counters.releases);
  EXPECT_EQ(counters.opens, counters.closes);
  EXPECT_EQ(threadCountSettledAt(threadsBefore), threadsBefore);
}

// Each driver's callbacks stop the other one while host threads stop both:
// no stop holds a lock across its join, so none waits for another.
TEST_F(SensorDriverConcurrency, CallbacksStoppingEachOthersDriverDoNotDeadlock) {
  fakeusb::plug(fakeusb::bulkDevice(0x1234, kProduct, 1));
  fakeusb::plug(fakeusb::bulkDevice(0x1234, kProduct + 1, 2));
  FlickeringDriver first(openDevice(0x1234, kProduct), "Flick1");
  FlickeringDriver second(openDevice(0x1234, kProduct + 1), "Flick2");
  Recorder::instance().setAction([&](const Event& e) {
    (e.id == "Flick1" ? second : first).stopCapture();
    (e.id == "Flick1" ? second : first).startCapture(&Recorder::finger, nullptr, 0);
  });
  for (int round = 0; round < 5; ++round) {
    first.startCapture(&Recorder::finger, nullptr, 0);
    second.startCapture(&Recorder::finger, nullptr, 0);
    usleep(30000);
    std::thread stopFirst([&] { first.stopCapture(); });
    std::thread stopSecond([&] { second.stopCapture(); });
    stopFirst.join();
    stopSecond.join();
  }
  Recorder::instance().setAction(nullptr);
  // A callback already under way may still restart the other driver once.
  for (int i = 0; i < 3; ++i) {
    first.stopCapture();
    second.stopCapture();
  }
  EXPECT_FALSE(first.running());
  EXPECT_FALSE(second.running());
}

}  // namespace
}  // namespace plugintest
