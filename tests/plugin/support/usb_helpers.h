// Opening simulated devices the way the capture objects do.
#pragma once

#include <usb.h>

#include <cstdint>
#include <vector>

class RdSensorAESBase;

namespace plugintest {

// Rescans the buses (under usbMutex) and opens the first device with this
// vendor and product; null when there is none.
usb_dev_handle* openDevice(uint16_t vendor, uint16_t product);

// The bulk writes the device with this fake key accepted, in order.
std::vector<std::vector<uint8_t>> acceptedWrites(int key);
// The image an AES driver holds: image width x image height bytes.
std::vector<uint8_t> imageOf(const RdSensorAESBase& sensor);

// Register pairs written as text ("80:01 82:40 ...") as the bytes sent.
std::vector<uint8_t> parsePairs(const char* text);

}  // namespace plugintest
