// The DPMS capture object: ids from serial numbers, readers whose serial
// gives no id, and a reader whose driver gives up reported as gone.
#include "dpms/capture_dpms.h"

#include "support/dpms_simulator.h"
#include "support/plugin_fixture.h"

namespace plugintest {
namespace {

// The id is "DPMS" and the six characters before the serial's last one: "ABCDEFGHIJ" gives
// "DEFGHI", and "URU2000X1" gives "U2000X"; serials of six characters or fewer give no id, and the
// 12-byte buffer holds the ten characters and the terminator.
TEST(CaptureDpmsIds, SixCharactersBeforeTheLastOne) {
  char id[12] = {};
  ASSERT_TRUE(RdCaptureDPMS::sensorIdFromSerial("ABCDEFGHIJ", id));
  EXPECT_STREQ(id, "DPMSDEFGHI");
  ASSERT_TRUE(RdCaptureDPMS::sensorIdFromSerial("1234567", id));
  EXPECT_STREQ(id, "DPMS123456");
  EXPECT_FALSE(RdCaptureDPMS::sensorIdFromSerial("123456", id));
  EXPECT_FALSE(RdCaptureDPMS::sensorIdFromSerial("", id));
}

using CaptureDpms = FakeUsbTest;

// "SHORT" has five characters, so it gives no id and no event; the information text is the whole
// serial, and options are not supported.
TEST_F(CaptureDpms, ReportsReadersBySerialAndRemovesOneWhoseCaptureFails) {
  std::shared_ptr<DpmsSimulator> sim = plugDpms(0x045e, 0x00bc, "ABCDEFGHIJ", 5);
  plugDpms(0x05ba, 0x000a, "SHORT", 6);  // no id: skipped
  fakeusb::DeviceSpec uru = fakeusb::bulkDevice(0x05ba, 0x0002, 7);
  uru.serial = "URU2000X1";
  fakeusb::plug(uru);  // the URU2000 reader joins the family
  RdCaptureDPMS capture;
  EXPECT_STREQ(capture.getName(), "DPMS");
  ASSERT_EQ(capture.initialize(&Recorder::status), RD_CAP_OK);
  ASSERT_TRUE(Recorder::instance().waitFor([](const std::vector<Event>& e) {
    return countEvents(e, "DPMSDEFGHI", RD_SENSOR_PLUG) == 1 &&
           countEvents(e, "DPMSU2000X", RD_SENSOR_PLUG) == 1;
  }));
  const char* info = nullptr;
  EXPECT_EQ(capture.getSensorInfo("DPMSDEFGHI", &info), RD_CAP_OK);
  EXPECT_STREQ(info, "ABCDEFGHIJ");
  unsigned char option = 0;
  EXPECT_EQ(capture.setSensorOption("DPMSDEFGHI", 1), RD_CAP_NOT_SUPPORTED);
  EXPECT_EQ(capture.getSensorOption("DPMSDEFGHI", &option), RD_CAP_NOT_SUPPORTED);

  sim->failCaptureWrites();
  sim->queuePackets({DpmsSimulator::Packet::Quiet, DpmsSimulator::Packet::Touch});
  // startCapture still returns OK; the failing capture writes show up only later, as an unplug
  // event for the reader.
  ASSERT_EQ(capture.startCapture("DPMSDEFGHI", &Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
  ASSERT_TRUE(Recorder::instance().waitFor([](const std::vector<Event>& e) {
    return countEvents(e, "DPMSDEFGHI", RD_SENSOR_UNPLUG) == 1;
  }));
  EXPECT_EQ(capture.finalize(), RD_CAP_OK);
  EXPECT_EQ(eventCodes(Recorder::instance().events()),
            (std::vector<int>{RD_SENSOR_PLUG, RD_SENSOR_PLUG, RD_SENSOR_UNPLUG}));
}

}  // namespace
}  // namespace plugintest
