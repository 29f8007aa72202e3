// Opening simulated devices the way the capture objects do.
#include "support/usb_helpers.h"

#include <mutex>
#include <sstream>
#include <string>

#include "aes/aes_sensor_base.h"
#include "fake_libusb.h"
#include "usb_mutex.h"

namespace plugintest {

usb_dev_handle* openDevice(uint16_t vendor, uint16_t product) {
  usbInitOnce();
  // The lock is held through the rescan and usb_open, so neither overlaps any other holder of
  // usbMutex.
  std::lock_guard<UsbMutex> lock(usbMutex);
  usb_find_busses();
  usb_find_devices();
  for (usb_bus* bus = usb_get_busses(); bus != nullptr; bus = bus->next) {
    for (struct usb_device* dev = bus->devices; dev != nullptr; dev = dev->next) {
      // Only the first match on the first bus that has one is opened; a second reader with the
      // same ids is never returned.
      if (dev->descriptor.idVendor == vendor && dev->descriptor.idProduct == product) {
        return usb_open(dev);
      }
    }
  }
  return nullptr;
}

std::vector<std::vector<uint8_t>> acceptedWrites(int key) {
  std::vector<std::vector<uint8_t>> out;
  for (const fakeusb::Record& r : fakeusb::transcript(key)) {
    // A result of 0 or more counts as accepted, so short writes are included and only failed
    // writes are skipped.
    if (r.kind == fakeusb::Kind::BulkWrite && r.result >= 0) out.push_back(r.bytes);
  }
  return out;
}

std::vector<uint8_t> imageOf(const RdSensorAESBase& sensor) {
  const uint8_t* image = sensor.image();
  // The width is widened to size_t before the multiply, so the byte count does not overflow int.
  return std::vector<uint8_t>(
      image, image + static_cast<size_t>(sensor.imageWidth()) * sensor.imageHeight());
}

std::vector<uint8_t> parsePairs(const char* text) {
  std::vector<uint8_t> bytes;
  std::istringstream in(text);
  std::string pair;
  while (in >> pair) {
    // Characters 0 and 1, then 3 and 4, of each token are read as hex, skipping the separator:
    // "80:01 82:40" gives 0x80, 0x01, 0x82, 0x40. A token of three or fewer characters makes
    // substr or std::stoi throw.
    bytes.push_back(static_cast<uint8_t>(std::stoi(pair.substr(0, 2), nullptr, 16)));
    bytes.push_back(static_cast<uint8_t>(std::stoi(pair.substr(3, 2), nullptr, 16)));
  }
  return bytes;
}

}  // namespace plugintest
