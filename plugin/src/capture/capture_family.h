// CaptureFamily: the constant description of one reader family that a
// capture object serves (name, USB ids, what a usable device must offer,
// how its sensor id and information text are formed, which driver it gets).
#pragma once

#include <usb.h>

#include <cstdint>
#include <new>

class RdSensorDriver;

struct UsbIds {
  uint16_t vendor;
  uint16_t product;
};

struct CaptureFamily {
  const char* name;  // exactly 4 characters
  const UsbIds* ids;
  int idCount;
  // Endpoints the driver uses on interface 0, alternate setting 0, of the
  // first configuration; devices describing fewer are skipped.
  int requiredEndpoints;
  // Writes the sensor id (12 bytes of room) and the information text (50).
  void (*describe)(const char* name, const struct usb_device* device, char* id, char* info);
  // Makes the driver, which takes the handle; null (handle closed) when it
  // cannot be made. Called with usbMutex held.
  RdSensorDriver* (*createDriver)(usb_dev_handle* handle, const char* id, const char* info);
};

// Makes a Driver(handle, id, info) for CaptureFamily::createDriver.
template <typename Driver>
RdSensorDriver* createDriverOf(usb_dev_handle* handle, const char* id, const char* info) {
  RdSensorDriver* driver = nullptr;
  try {
    driver = new (std::nothrow) Driver(handle, id, info);
  } catch (const std::bad_alloc&) {
    return nullptr;  // the half-made driver closed the handle
  }
  if (driver == nullptr) usb_close(handle);
  return driver;
}

// True when device is one of the family's vendor:product pairs.
bool familyMatches(const CaptureFamily& family, const struct usb_device* device);
// True when device has a first configuration whose interface 0, alternate
// setting 0, lists at least the family's required endpoints.
bool hasUsableInterface(const CaptureFamily& family, const struct usb_device* device);

// describe for families whose id is the name and the device number in
// decimal (cut at 10 characters) and whose information text is the device
// number.
void describeByDeviceNumber(const char* name, const struct usb_device* device, char* id,
                            char* info);
