// Test control of the fake libusb 0.1 (libfake_usb, built under libusb's
// soname libusb-0.1.so.4 and found before the real one by the plug-in
// tests). Tests plug and unplug simulated devices, script their transfers or
// give them a device model, and read back a transcript of every call.
// Thread-safe: every function may be called while plug-in threads use the
// usb_* calls.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#define FAKE_USB_API __attribute__((visibility("default")))

namespace fakeusb {

// Errors as the real library returns them (negative errno values).
constexpr int kTimeout = -110;
constexpr int kNoDevice = -19;
constexpr int kIoError = -5;
constexpr int kBusy = -16;
constexpr int kProtocolError = -71;  // a call that no scripted step expected

enum class Kind { Control, BulkWrite, BulkRead, InterruptWrite, InterruptRead, GetString };

struct EndpointSpec {
  uint8_t address = 0;
  uint8_t attributes = 2;  // bulk
  uint16_t maxPacketSize = 64;
};

struct AltSettingSpec {
  uint8_t interfaceNumber = 0;
  uint8_t alternateSetting = 0;
  std::vector<EndpointSpec> endpoints;
};

struct InterfaceSpec {
  std::vector<AltSettingSpec> altSettings;
};

struct DeviceSpec {
  std::string bus = "001";
  uint8_t deviceNumber = 1;
  uint16_t vendor = 0;
  uint16_t product = 0;
  bool hasConfiguration = true;
  uint8_t configurationValue = 1;
  std::vector<InterfaceSpec> interfaces;
  uint8_t serialIndex = 3;
  std::string serial;
  int failOpens = 0;           // this many usb_open calls return null
  int failConfigurations = 0;  // this many usb_set_configuration calls fail
  int claimResult = 0;         // usb_claim_interface result (negative: failure)
};

// One interface, alternate setting 0, bulk endpoints 0x81 (in) and 0x02 (out).
DeviceSpec FAKE_USB_API bulkDevice(uint16_t vendor, uint16_t product, uint8_t deviceNumber,
                                   const std::string& bus = "001");

// One call on an open handle.
struct Record {
  Kind kind;
  int endpoint;                // endpoint, string index or control request
  std::vector<uint8_t> bytes;  // written, or read when the call succeeded
  int result;
  std::thread::id thread;
  int usbMutexHeld;            // 1 or 0 from the lock probe, -1 without one
  int requestType = 0;         // control transfers: bmRequestType
  int value = 0;               // control transfers: wValue
};

struct Counters {
  int opens = 0;
  int closes = 0;
  int claims = 0;
  int releases = 0;
  int unexpected = 0;  // scripted steps that did not match the call
};

// A scripted transfer, answered in order before the device model.
struct Step {
  Kind kind;
  int endpoint;
  std::vector<uint8_t> expectOut;  // checked when not empty (writes)
  std::vector<uint8_t> reply;      // bytes for a read
  std::optional<int> result;       // negative: error; count: short transfer
};

// Answers transfers that no scripted step answers. Called with the fake's
// lock held: a model must not call the fake's functions.
class DeviceModel {
 public:
  virtual ~DeviceModel() = default;
  // out: bytes written (writes); in: buffer to fill (reads), size bytes.
  // Returns the transfer result (count or negative error).
  virtual int transfer(Kind kind, int endpoint, const uint8_t* out, uint8_t* in, int size) = 0;
  // Control transfers, with the request type and value; by default the
  // request goes to transfer() as the endpoint.
  virtual int control(int requestType, int request, int value, const uint8_t* out, uint8_t* in,
                      int size) {
    (void)requestType;
    (void)value;
    return transfer(Kind::Control, request, out, in, size);
  }
};

// Plugs a device; it appears on the next usb_find_busses/usb_find_devices.
// Returns its key.
int FAKE_USB_API plug(const DeviceSpec& spec);
// Unplugs: calls on its open handles return -19 from now on; the next
// usb_find_devices frees its node.
void FAKE_USB_API unplug(int key);
void FAKE_USB_API setModel(int key, std::shared_ptr<DeviceModel> model);
void FAKE_USB_API script(int key, const Step& step);
// Makes the next count usb_open calls of a plugged device fail.
void FAKE_USB_API failOpens(int key, int count);
void FAKE_USB_API failConfigurations(int key, int count);
void FAKE_USB_API setClaimResult(int key, int result);
std::vector<Record> FAKE_USB_API transcript(int key);
Counters FAKE_USB_API counters(int key);
// Open handles over all devices.
int FAKE_USB_API openHandles();
// Device nodes freed by rescans so far.
int FAKE_USB_API freedNodes();
// usb_init calls so far.
int FAKE_USB_API initCalls();
// Unplugs everything and frees all bus and device nodes. Only while nothing
// uses the usb_* calls.
void FAKE_USB_API reset();
// Tells the fake how to learn whether the caller holds the plug-in's
// usbMutex (recorded in each Record); null for none.
void FAKE_USB_API setLockProbe(bool (*probe)());

}  // namespace fakeusb
