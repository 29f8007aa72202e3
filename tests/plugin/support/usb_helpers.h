// Opening simulated devices the way the capture objects do.
#pragma once

#include <usb.h>

#include <cstdint>

namespace plugintest {

// Rescans the buses (under usbMutex) and opens the first device with this
// vendor and product; null when there is none.
usb_dev_handle* openDevice(uint16_t vendor, uint16_t product);

}  // namespace plugintest
