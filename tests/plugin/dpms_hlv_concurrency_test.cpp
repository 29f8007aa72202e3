// Readers of the DPMS and Hlv families captured at the same time from
// several threads: two DPMS readers answering their challenges at once (one
// cipher object each, shared tables), and an Hlv scanner whose option byte
// the host changes while the capture loop sends requests.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "dpms/sensor_dpms.h"
#include "hlv/sensor_hlv.h"
#include "support/dpms_simulator.h"
#include "support/hlv_simulator.h"
#include "support/plugin_fixture.h"
#include "support/usb_helpers.h"

namespace plugintest {
namespace {

using DpmsHlvConcurrency = FakeUsbTest;

// Three readers run their capture threads at once on the one fake USB state. Each DPMS simulator
// is scripted for one quiet packet and then one touch, and the Hlv scanner gets twenty queued
// frames, so each reader's id should get exactly one finger-down event.
TEST_F(DpmsHlvConcurrency, TwoDpmsReadersAndAnHlvScannerCaptureTogether) {
  std::shared_ptr<DpmsSimulator> first = plugDpms(0x05ba, 0x0007, "AAAA1111X", 2);
  std::shared_ptr<DpmsSimulator> second = plugDpms(0x045e, 0x00bc, "BBBB2222X", 3);
  first->queuePackets({DpmsSimulator::Packet::Quiet, DpmsSimulator::Packet::Touch});
  second->queuePackets({DpmsSimulator::Packet::Quiet, DpmsSimulator::Packet::Touch});
  RdSensorDPMS a(openDevice(0x05ba, 0x0007), "DPMSAA1111", "AAAA1111X", 1);
  RdSensorDPMS b(openDevice(0x045e, 0x00bc), "DPMSBB2222", "BBBB2222X", 4);

  fakeusb::DeviceSpec spec = fakeusb::bulkDevice(0x1491, 0x0020, 9);
  const int hlvKey = fakeusb::plug(spec);
  auto scanner = std::make_shared<HlvSimulator>(0, 1 << 20);
  fakeusb::setModel(hlvKey, scanner);
  scanner->queueFrames(std::vector<bool>(20, true));
  RdSensorHlv h(openDevice(0x1491, 0x0020), "Hlvn0009", "9", 0);

  // The two DPMS start-ups run on their own threads, so their challenge answers overlap with each
  // other and with the Hlv start-up on the main thread.
  std::thread startA([&] { EXPECT_EQ(a.startCapture(&Recorder::finger, &Recorder::image, 0), 0); });
  std::thread startB([&] { EXPECT_EQ(b.startCapture(&Recorder::finger, &Recorder::image, 0), 0); });
  ASSERT_EQ(h.startCapture(&Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
  // The option thread keeps looping while this flag is set. It is cleared only after every reader
  // has reached its expected point, so the option calls overlap the whole capture.
  std::atomic<bool> changing{true};
  std::thread options([&] {
    // v is an unsigned char, so it wraps from 255 back to 0 and goes through every option value.
    // The sleep paces the loop to about one set-and-get pair per millisecond.
    for (unsigned char v = 0; changing.load(); ++v) {
      h.setSensorOption(v);
      unsigned char read = 0;
      h.getSensorOption(&read);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  startA.join();
  startB.join();
  // One cycle gap on each DPMS simulator means each reader has finished its single touch cycle.
  // framesLeft reaching zero means the scanner has handed out all twenty frames.
  EXPECT_TRUE(
      waitUntil([&] { return first->cycleGaps().size() == 1 && second->cycleGaps().size() == 1; }));
  EXPECT_TRUE(waitUntil([&] { return scanner->framesLeft() == 0; }));
  changing.store(false);
  options.join();
  // Reader a stops on its own thread while b and h stop on this one, so the close-downs also run
  // at the same time.
  std::thread stopA([&] { EXPECT_EQ(a.stopCapture(), RD_CAP_OK); });
  EXPECT_EQ(b.stopCapture(), RD_CAP_OK);
  EXPECT_EQ(h.stopCapture(), RD_CAP_OK);
  stopA.join();

  const std::vector<Event> events = Recorder::instance().events();
  EXPECT_EQ(countEvents(events, "DPMSAA1111", RD_FINGER_DOWN), 1);
  EXPECT_EQ(countEvents(events, "DPMSBB2222", RD_FINGER_DOWN), 1);
  EXPECT_EQ(countEvents(events, "Hlvn0009", RD_FINGER_DOWN), 1);
  // isPresent still being true after stopCapture shows that no reader was treated as lost during
  // the shared traffic.
  EXPECT_TRUE(a.isPresent());
  EXPECT_TRUE(b.isPresent());
  EXPECT_TRUE(h.isPresent());
}

}  // namespace
}  // namespace plugintest
