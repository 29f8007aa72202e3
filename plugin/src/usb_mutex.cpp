// The process-wide USB lock and the one-time libusb set-up.
#include "usb_mutex.h"

#include <usb.h>

UsbMutex usbMutex;

void usbInitOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::lock_guard<UsbMutex> lock(usbMutex);
    usb_set_debug(0);
    usb_init();
  });
}
