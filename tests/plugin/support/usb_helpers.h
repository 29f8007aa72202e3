// Opening simulated devices the way the capture objects do.
#pragma once

#include <usb.h>

#include <cstdint>
#include <vector>

namespace plugintest {

// Rescans the buses (under usbMutex) and opens the first device with this
// vendor and product; null when there is none.
usb_dev_handle* openDevice(uint16_t vendor, uint16_t product);

// Register pairs written as text ("80:01 82:40 ...") as the bytes sent.
std::vector<uint8_t> parsePairs(const char* text);

}  // namespace plugintest
