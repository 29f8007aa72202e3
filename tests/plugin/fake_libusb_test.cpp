// The fake libusb through the real usb_* calls: bus lists, scripted
// transfers, departures.
#include <usb.h>

#include "support/plugin_fixture.h"

namespace plugintest {
namespace {

using FakeLibusb = FakeUsbTest;

// Rescans both lists, since a plugged device only appears on the next
// usb_find_busses/usb_find_devices, then flattens every bus's device list in bus order; the
// pointers are the fake's nodes, which stay put until a later rescan frees a departed device.
std::vector<struct usb_device*> rescan() {
  usb_find_busses();
  usb_find_devices();
  std::vector<struct usb_device*> devices;
  for (usb_bus* bus = usb_get_busses(); bus != nullptr; bus = bus->next) {
    for (struct usb_device* dev = bus->devices; dev != nullptr; dev = dev->next) {
      devices.push_back(dev);
    }
  }
  return devices;
}

// Rescans on every call, so it sees devices plugged since the last call, and returns the first
// device with that product id or null; later tests pass the result straight to usb_open.
struct usb_device* findDevice(uint16_t product) {
  for (struct usb_device* dev : rescan()) {
    if (dev->descriptor.idProduct == product) return dev;
  }
  return nullptr;
}

TEST_F(FakeLibusb, ListsTwoPluggedDevicesWithTheirDescriptors) {
  usb_init();
  fakeusb::plug(fakeusb::bulkDevice(kAesVendor, 0x1600, 7, "001"));
  fakeusb::DeviceSpec other = fakeusb::bulkDevice(0x0483, 0x2015, 3, "002");
  other.configurationValue = 2;
  fakeusb::plug(other);
  std::vector<struct usb_device*> devices = rescan();
  ASSERT_EQ(devices.size(), 2u);
  struct usb_device* aes = findDevice(0x1600);
  ASSERT_NE(aes, nullptr);
  EXPECT_EQ(aes->devnum, 7);
  EXPECT_STREQ(aes->bus->dirname, "001");
  EXPECT_EQ(aes->descriptor.idVendor, kAesVendor);
  ASSERT_NE(aes->config, nullptr);
  ASSERT_EQ(aes->config[0].bNumInterfaces, 1);
  // bulkDevice gives one interface with alternate setting 0 whose endpoints come in the order
  // 0x81, then 0x02.
  const usb_interface_descriptor& alt = aes->config[0].interface[0].altsetting[0];
  ASSERT_EQ(alt.bNumEndpoints, 2);
  EXPECT_EQ(alt.endpoint[0].bEndpointAddress, 0x81);
  EXPECT_EQ(alt.endpoint[1].bEndpointAddress, 0x02);
  // The overridden configurationValue of 2 reaches the second device's descriptor.
  EXPECT_EQ(findDevice(0x2015)->config[0].bConfigurationValue, 2);
}

TEST_F(FakeLibusb, ScriptedTransfersGiveBytesTimeOutsAndDepartures) {
  const int key = fakeusb::plug(fakeusb::bulkDevice(kAesVendor, 0x1600, 1));
  // Steps are consumed in order: this write must carry exactly 0x82 0x00, the next read gets three
  // bytes, and the third read times out; a step without a result returns the byte count.
  fakeusb::script(key, {fakeusb::Kind::BulkWrite, 2, {0x82, 0x00}, {}, {}});
  fakeusb::script(key, {fakeusb::Kind::BulkRead, 0x81, {}, {1, 2, 3}, {}});
  fakeusb::script(key, {fakeusb::Kind::BulkRead, 0x81, {}, {}, fakeusb::kTimeout});
  usb_dev_handle* handle = usb_open(findDevice(0x1600));
  ASSERT_NE(handle, nullptr);
  const char program[] = {'\x82', '\x00'};
  EXPECT_EQ(usb_bulk_write(handle, 2, program, 2, 100), 2);
  char buffer[8] = {};
  EXPECT_EQ(usb_bulk_read(handle, 0x81, buffer, 8, 100), 3);
  EXPECT_EQ(buffer[2], 3);
  EXPECT_EQ(usb_bulk_read(handle, 0x81, buffer, 8, 100), fakeusb::kTimeout);
  // From here the open handle answers kNoDevice to transfers, claims and string reads alike, yet
  // usb_close still succeeds and is counted.
  fakeusb::unplug(key);
  EXPECT_EQ(usb_bulk_read(handle, 0x81, buffer, 8, 100), fakeusb::kNoDevice);
  EXPECT_EQ(usb_claim_interface(handle, 0), fakeusb::kNoDevice);
  char text[50];
  EXPECT_EQ(usb_get_string_simple(handle, 0, text, sizeof text), fakeusb::kNoDevice);
  EXPECT_EQ(usb_close(handle), 0);

  const std::vector<fakeusb::Record> records = fakeusb::transcript(key);
  // Five records: three scripted transfers, the read after unplug and the string read; the claim
  // has no Kind and leaves none.
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[0].kind, fakeusb::Kind::BulkWrite);
  EXPECT_EQ(records[0].bytes, (std::vector<uint8_t>{0x82, 0x00}));
  EXPECT_EQ(records[1].bytes, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(records[2].result, fakeusb::kTimeout);
  EXPECT_EQ(records[3].result, fakeusb::kNoDevice);
  // 0 rather than -1 means a lock probe is installed and the test thread does not hold usbMutex.
  EXPECT_EQ(records[0].usbMutexHeld, 0);
  const fakeusb::Counters counters = fakeusb::counters(key);
  EXPECT_EQ(counters.opens, 1);
  EXPECT_EQ(counters.closes, 1);
  EXPECT_EQ(counters.unexpected, 0);
}

TEST_F(FakeLibusb, UnexpectedScriptedStepFailsTheTransfer) {
  const int key = fakeusb::plug(fakeusb::bulkDevice(kAesVendor, 0x1600, 1));
  fakeusb::script(key, {fakeusb::Kind::BulkWrite, 2, {0x82, 0x00}, {}, {}});
  // A result of 2 with four reply bytes makes a short transfer: the read returns 2.
  fakeusb::script(key, {fakeusb::Kind::BulkRead, 0x81, {}, {1, 2, 3, 4}, 2});
  usb_dev_handle* handle = usb_open(findDevice(0x1600));
  const char wrong[] = {'\xff', '\x00'};
  // The mismatched write fails and counts as unexpected but still consumes its step, so the
  // following read meets the second step.
  EXPECT_EQ(usb_bulk_write(handle, 2, wrong, 2, 100), fakeusb::kProtocolError);
  char buffer[4];
  EXPECT_EQ(usb_bulk_read(handle, 0x81, buffer, 4, 100), 2);  // short count
  EXPECT_EQ(fakeusb::counters(key).unexpected, 1);
  usb_close(handle);
}

TEST_F(FakeLibusb, RescanFreesTheNodesOfDepartedDevices) {
  const int first = fakeusb::plug(fakeusb::bulkDevice(kAesVendor, 0x1600, 4));
  fakeusb::plug(fakeusb::bulkDevice(kAesVendor, 0x2580, 5));
  ASSERT_EQ(rescan().size(), 2u);
  struct usb_device* kept = findDevice(0x2580);
  fakeusb::unplug(first);
  std::vector<struct usb_device*> devices = rescan();
  ASSERT_EQ(devices.size(), 1u);
  // The surviving device keeps the same node across the rescan; only the departed node is freed.
  EXPECT_EQ(devices[0], kept);  // a device that stays keeps its node
  EXPECT_EQ(fakeusb::freedNodes(), 1);
}

TEST_F(FakeLibusb, InjectedOpenAndConfigurationFailures) {
  fakeusb::DeviceSpec spec = fakeusb::bulkDevice(kAesVendor, 0x1600, 2);
  spec.failOpens = 1;
  spec.failConfigurations = 1;
  fakeusb::plug(spec);
  struct usb_device* dev = findDevice(0x1600);
  // failOpens of 1 fails only the first usb_open; the second succeeds, and failConfigurations does
  // the same for usb_set_configuration.
  EXPECT_EQ(usb_open(dev), nullptr);
  usb_dev_handle* handle = usb_open(dev);
  ASSERT_NE(handle, nullptr);
  EXPECT_LT(usb_set_configuration(handle, 1), 0);
  EXPECT_EQ(usb_set_configuration(handle, 1), 0);
  usb_close(handle);
  // The failed open left no handle behind, so closing the one real handle brings the count to
  // zero.
  EXPECT_EQ(fakeusb::openHandles(), 0);
}

}  // namespace
}  // namespace plugintest
