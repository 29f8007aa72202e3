// Opening simulated devices the way the capture objects do.
#include "support/usb_helpers.h"

#include <mutex>
#include <sstream>
#include <string>

#include "usb_mutex.h"

namespace plugintest {

usb_dev_handle* openDevice(uint16_t vendor, uint16_t product) {
  usbInitOnce();
  std::lock_guard<UsbMutex> lock(usbMutex);
  usb_find_busses();
  usb_find_devices();
  for (usb_bus* bus = usb_get_busses(); bus != nullptr; bus = bus->next) {
    for (struct usb_device* dev = bus->devices; dev != nullptr; dev = dev->next) {
      if (dev->descriptor.idVendor == vendor && dev->descriptor.idProduct == product) {
        return usb_open(dev);
      }
    }
  }
  return nullptr;
}

std::vector<uint8_t> parsePairs(const char* text) {
  std::vector<uint8_t> bytes;
  std::istringstream in(text);
  std::string pair;
  while (in >> pair) {
    bytes.push_back(static_cast<uint8_t>(std::stoi(pair.substr(0, 2), nullptr, 16)));
    bytes.push_back(static_cast<uint8_t>(std::stoi(pair.substr(3, 2), nullptr, 16)));
  }
  return bytes;
}

}  // namespace plugintest
