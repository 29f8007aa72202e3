// How the readers with more than the default bulk pair look on the fake bus:
// the interfaces and endpoints their drivers expect. Shared by the
// simulators and the USB capture fuzz target.
#pragma once

#include <cstdint>

#include "fake_libusb.h"

namespace readerdevices {

// DPMS readers (and the URU2000): an interrupt endpoint for touches and a
// bulk one for frames; the 045e:00bb model speaks through its third
// interface.
inline fakeusb::DeviceSpec dpmsDevice(uint16_t vendor, uint16_t product, uint8_t deviceNumber) {
  fakeusb::DeviceSpec spec;
  spec.deviceNumber = deviceNumber;
  spec.vendor = vendor;
  spec.product = product;
  fakeusb::AltSettingSpec used;
  used.endpoints = {fakeusb::EndpointSpec{0x83, 3, 64}, fakeusb::EndpointSpec{0x82, 2, 64}};
  if (vendor == 0x045e && product == 0x00bb) {
    fakeusb::AltSettingSpec second;
    second.interfaceNumber = 1;
    used.interfaceNumber = 2;
    spec.interfaces = {fakeusb::InterfaceSpec{{fakeusb::AltSettingSpec{}}},
                       fakeusb::InterfaceSpec{{second}}, fakeusb::InterfaceSpec{{used}}};
  } else {
    spec.interfaces = {fakeusb::InterfaceSpec{{used}}};
  }
  return spec;
}

// BioI readers: a command endpoint out, a reply and a frame endpoint in.
constexpr int kBioICommandEndpoint = 0x01;
constexpr int kBioIReplyEndpoint = 0x82;
constexpr int kBioIFrameEndpoint = 0x83;

inline fakeusb::DeviceSpec bioiDevice(uint8_t deviceNumber) {
  fakeusb::DeviceSpec spec = fakeusb::bulkDevice(0x113f, 0x1004, deviceNumber);
  spec.interfaces[0].altSettings[0].endpoints = {
      fakeusb::EndpointSpec{kBioICommandEndpoint, 2, 64},
      fakeusb::EndpointSpec{kBioIReplyEndpoint, 2, 64},
      fakeusb::EndpointSpec{kBioIFrameEndpoint, 2, 64}};
  return spec;
}

}  // namespace readerdevices
