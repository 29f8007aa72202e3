// A fake of libusb 0.1 for the plug-in tests: simulated devices on simulated
// buses, with the bus and device lists rebuilt by usb_find_busses and
// usb_find_devices as the real library does (departed devices' nodes are
// freed), handles that fail with -19 once their device is unplugged, and
// transfers answered by scripted steps or a device model.
#include "fake_libusb.h"

#include <unistd.h>
#include <usb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>

// The handle joins the device key to the list node it was opened from. usb_open allocates it, and
// it counts as valid only while it is in State::handles.
struct usb_dev_handle {
  int key;
  struct usb_device* device;
};

// usb_busses is the bus list that libusb 0.1 exposes as a global. usb_find_busses and
// usb_find_devices build it, and reset frees it.
struct usb_bus* usb_busses = nullptr;

namespace fakeusb {
namespace {

// A device is kept under its key even after unplug sets plugged to false, so its transcript and
// counters stay readable while its handles fail. Queued steps answer transfers before the model is
// asked.
struct FakeDevice {
  DeviceSpec spec;
  bool plugged = true;
  std::shared_ptr<DeviceModel> model;
  std::deque<Step> steps;
  std::vector<Record> transcript;
  Counters counters;
};

// All fake state lives here, guarded by mutex. nodeKeys maps each listed usb_device node back to
// its device key. handles holds every open handle so that closed pointers are rejected. freedNodes
// counts nodes released by usb_find_devices.
struct State {
  std::mutex mutex;
  std::map<int, FakeDevice> devices;
  std::map<const struct usb_device*, int> nodeKeys;
  std::set<usb_dev_handle*> handles;
  int nextKey = 1;
  int freedNodes = 0;
  int initCalls = 0;
  bool (*lockProbe)() = nullptr;
};

State& state() {
  static State* s = new State();  // outlives every plug-in thread
  return *s;
}

// Returns 1 or 0 from the test's probe, or -1 when no probe is set. It is called while the state
// mutex is held, so the probe runs under that lock.
int probeLock() {
  bool (*probe)() = state().lockProbe;
  return probe != nullptr ? (probe() ? 1 : 0) : -1;
}

// Frees a node built by makeNode. Only config[0] is walked, because makeNode builds at most one
// configuration. A node without a configuration frees only itself.
void freeNode(struct usb_device* dev) {
  if (dev->config != nullptr) {
    usb_config_descriptor& config = dev->config[0];
    for (int i = 0; i < config.bNumInterfaces; ++i) {
      usb_interface& interface = config.interface[i];
      for (int a = 0; a < interface.num_altsetting; ++a)
        std::free(interface.altsetting[a].endpoint);
      std::free(interface.altsetting);
    }
    std::free(config.interface);
    std::free(dev->config);
  }
  std::free(dev);
}

// Builds a calloc'ed node whose filename is the device number in three digits, for example 9
// becomes "009". A spec without a configuration yields bNumConfigurations 0 and a null config.
struct usb_device* makeNode(usb_bus* bus, const DeviceSpec& spec) {
  struct usb_device* dev =
      static_cast<struct usb_device*>(std::calloc(1, sizeof(struct usb_device)));
  std::snprintf(dev->filename, sizeof dev->filename, "%03d", spec.deviceNumber);
  dev->bus = bus;
  dev->devnum = spec.deviceNumber;
  usb_device_descriptor& d = dev->descriptor;
  d.bLength = USB_DT_DEVICE_SIZE;
  d.bDescriptorType = USB_DT_DEVICE;
  d.idVendor = spec.vendor;
  d.idProduct = spec.product;
  d.iSerialNumber = spec.serialIndex;
  d.bNumConfigurations = spec.hasConfiguration ? 1 : 0;
  if (!spec.hasConfiguration) return dev;
  dev->config = static_cast<usb_config_descriptor*>(std::calloc(1, sizeof(usb_config_descriptor)));
  usb_config_descriptor& config = dev->config[0];
  config.bLength = USB_DT_CONFIG_SIZE;
  config.bDescriptorType = USB_DT_CONFIG;
  config.bConfigurationValue = spec.configurationValue;
  config.bNumInterfaces = static_cast<uint8_t>(spec.interfaces.size());
  config.interface =
      static_cast<usb_interface*>(std::calloc(spec.interfaces.size() + 1, sizeof(usb_interface)));
  for (size_t i = 0; i < spec.interfaces.size(); ++i) {
    const InterfaceSpec& is = spec.interfaces[i];
    usb_interface& interface = config.interface[i];
    interface.num_altsetting = static_cast<int>(is.altSettings.size());
    interface.altsetting = static_cast<usb_interface_descriptor*>(
        std::calloc(is.altSettings.size() + 1, sizeof(usb_interface_descriptor)));
    for (size_t a = 0; a < is.altSettings.size(); ++a) {
      const AltSettingSpec& as = is.altSettings[a];
      usb_interface_descriptor& alt = interface.altsetting[a];
      alt.bLength = USB_DT_INTERFACE_SIZE;
      alt.bDescriptorType = USB_DT_INTERFACE;
      alt.bInterfaceNumber = as.interfaceNumber;
      alt.bAlternateSetting = as.alternateSetting;
      alt.bNumEndpoints = static_cast<uint8_t>(as.endpoints.size());
      alt.endpoint = static_cast<usb_endpoint_descriptor*>(
          std::calloc(as.endpoints.size() + 1, sizeof(usb_endpoint_descriptor)));
      for (size_t e = 0; e < as.endpoints.size(); ++e) {
        usb_endpoint_descriptor& ep = alt.endpoint[e];
        ep.bLength = USB_DT_ENDPOINT_SIZE;
        ep.bDescriptorType = USB_DT_ENDPOINT;
        ep.bEndpointAddress = as.endpoints[e].address;
        ep.bmAttributes = as.endpoints[e].attributes;
        ep.wMaxPacketSize = as.endpoints[e].maxPacketSize;
      }
    }
  }
  return dev;
}

// Removes dev from its bus's doubly linked list, moving the head to dev->next when dev was first.
// dev's own links are left as they were, and the caller frees it.
void unlinkDevice(usb_bus* bus, struct usb_device* dev) {
  if (dev->prev != nullptr)
    dev->prev->next = dev->next;
  else
    bus->devices = dev->next;
  if (dev->next != nullptr) dev->next->prev = dev->prev;
}

// New nodes go in at the head, so the most recently added device is listed first.
void linkDeviceFront(usb_bus* bus, struct usb_device* dev) {
  dev->prev = nullptr;
  dev->next = bus->devices;
  if (bus->devices != nullptr) bus->devices->prev = dev;
  bus->devices = dev;
}

// The device of an open handle, or null (with the -19 result) when it is
// gone. Requires the state lock.
FakeDevice* liveDevice(usb_dev_handle* handle) {
  State& s = state();
  // A handle missing from the set, closed or never opened, counts as gone. So does one whose
  // device was unplugged or forgotten by reset.
  if (handle == nullptr || s.handles.count(handle) == 0) return nullptr;
  auto it = s.devices.find(handle->key);
  if (it == s.devices.end() || !it->second.plugged) return nullptr;
  return &it->second;
}

// Unlike liveDevice, this also returns unplugged devices and skips the handle set. Failing calls
// therefore still reach the transcript and the counters. The state lock must be held.
FakeDevice* deviceOf(usb_dev_handle* handle) {
  State& s = state();
  if (handle == nullptr) return nullptr;
  auto it = s.devices.find(handle->key);
  return it == s.devices.end() ? nullptr : &it->second;
}

// String reads count as reads, so an unanswered one times out instead of reporting bytes written.
bool isRead(Kind kind) {
  return kind == Kind::BulkRead || kind == Kind::InterruptRead || kind == Kind::GetString;
}

// The request type and value of the control transfer being answered.
struct ControlSetup {
  int requestType = 0;
  int value = 0;
};

// The front step is popped on every call, whether or not it matches. A wrong kind, wrong endpoint
// or wrong bytes counts as unexpected and returns kProtocolError. A negative step result is
// returned as it stands. A read copies min(reply, size) bytes and returns the smaller of that and
// the step result. For example, a 10-byte reply, size 4 and result 8 copy and return 4. With no
// steps the model answers. With no model, reads time out and writes report every byte sent.
int answer(FakeDevice& device, Kind kind, int endpoint, const uint8_t* out, uint8_t* in,
           int size, const ControlSetup& setup) {
  if (!device.steps.empty()) {
    Step step = device.steps.front();
    device.steps.pop_front();
    // An empty expectOut accepts any written bytes. Otherwise the size and the contents must both
    // match exactly.
    const bool matches = step.kind == kind && step.endpoint == endpoint &&
                         (step.expectOut.empty() ||
                          (out != nullptr && static_cast<int>(step.expectOut.size()) == size &&
                           std::memcmp(step.expectOut.data(), out, step.expectOut.size()) == 0));
    if (!matches) {
      ++device.counters.unexpected;
      return kProtocolError;
    }
    if (step.result && *step.result < 0) return *step.result;
    if (isRead(kind)) {
      int n = static_cast<int>(step.reply.size());
      if (n > size) n = size;
      if (n > 0) std::memcpy(in, step.reply.data(), static_cast<size_t>(n));
      return step.result ? (*step.result < n ? *step.result : n) : n;
    }
    return step.result ? (*step.result < size ? *step.result : size) : size;
  }
  if (device.model) {
    if (kind == Kind::Control) {
      return device.model->control(setup.requestType, endpoint, setup.value, out, in, size);
    }
    return device.model->transfer(kind, endpoint, out, in, size);
  }
  return isRead(kind) ? kTimeout : size;
}

// Every transfer takes this path. A device that is not live leaves kNoDevice, and a negative size
// returns -22 without using up a step. The call is recorded even when the device is unplugged, as
// long as the key is still known.
int transfer(usb_dev_handle* handle, Kind kind, int endpoint, const uint8_t* out, uint8_t* in,
             int size, const ControlSetup& setup = ControlSetup()) {
  int result = kNoDevice;
  {
    std::lock_guard<std::mutex> lock(state().mutex);
    FakeDevice* device = liveDevice(handle);
    FakeDevice* recorded = deviceOf(handle);
    if (device != nullptr) {
      result = size < 0 ? -22 : answer(*device, kind, endpoint, out, in, size, setup);
    }
    if (recorded != nullptr) {
      // Each record keeps the calling thread and the lock-probe result, so tests can check which
      // thread made each call and whether a lock was held.
      Record record{kind, endpoint, {}, result, std::this_thread::get_id(), probeLock()};
      record.requestType = setup.requestType;
      record.value = setup.value;
      if (out != nullptr && size > 0) record.bytes.assign(out, out + size);
      // For a write, out carries the sent bytes. For a read, in is set and only the received
      // bytes, up to the result, are kept.
      if (in != nullptr && result > 0) record.bytes.assign(in, in + result);
      recorded->transcript.push_back(std::move(record));
    }
  }
  // The 1 ms sleep after a time-out happens after the lock is released. Polling loops therefore
  // don't spin, and other threads can reach the state in the meantime.
  if (result == kTimeout) usleep(1000);
  return result;
}

}  // namespace

// Builds one interface with one alternate setting, holding endpoint 0x81 (IN) and endpoint 0x02
// (OUT). Both have attribute 2, bulk, and 64-byte packets. Other fields keep DeviceSpec's
// defaults.
DeviceSpec bulkDevice(uint16_t vendor, uint16_t product, uint8_t deviceNumber,
                      const std::string& bus) {
  DeviceSpec spec;
  spec.bus = bus;
  spec.deviceNumber = deviceNumber;
  spec.vendor = vendor;
  spec.product = product;
  AltSettingSpec alt;
  alt.endpoints = {EndpointSpec{0x81, 2, 64}, EndpointSpec{0x02, 2, 64}};
  spec.interfaces = {InterfaceSpec{{alt}}};
  return spec;
}

// Plugging only registers the device. It shows up in the lists after usb_find_busses and
// usb_find_devices run. Keys start at 1 and are never reused, because reset leaves nextKey alone.
int plug(const DeviceSpec& spec) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  const int key = s.nextKey++;
  FakeDevice& device = s.devices[key];
  device.spec = spec;
  return key;
}

// The entry stays, but from now on open handles fail with kNoDevice. The node is freed on the next
// usb_find_devices.
void unplug(int key) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.devices.find(key);
  if (it != s.devices.end()) it->second.plugged = false;
}

void setModel(int key, std::shared_ptr<DeviceModel> model) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.devices.find(key);
  if (it != s.devices.end()) it->second.model = std::move(model);
}

// Steps are queued in order, and each later transfer on the device takes the front one.
void script(int key, const Step& step) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.devices.find(key);
  if (it != s.devices.end()) it->second.steps.push_back(step);
}

// The next count usb_open calls on this device return null. Each failure counts down by one.
void failOpens(int key, int count) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.devices.find(key);
  if (it != s.devices.end()) it->second.spec.failOpens = count;
}

// The next count usb_set_configuration calls return kBusy, counting down in the same way.
void failConfigurations(int key, int count) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.devices.find(key);
  if (it != s.devices.end()) it->second.spec.failConfigurations = count;
}

// A negative result makes every claim fail with that value. It is not counted down, and failed
// claims are not counted.
void setClaimResult(int key, int result) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.devices.find(key);
  if (it != s.devices.end()) it->second.spec.claimResult = result;
}

// Returns a copy, so callers can inspect it without holding the lock while capture threads keep
// appending.
std::vector<Record> transcript(int key) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.devices.find(key);
  return it != s.devices.end() ? it->second.transcript : std::vector<Record>();
}

Counters counters(int key) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.devices.find(key);
  return it != s.devices.end() ? it->second.counters : Counters();
}

int openHandles() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return static_cast<int>(s.handles.size());
}

int freedNodes() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.freedNodes;
}

int initCalls() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.initCalls;
}

// Frees every bus and node and forgets all devices. Open handles stay in the set but fail with
// kNoDevice, because their keys no longer exist. nextKey and initCalls are kept.
void reset() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  while (usb_busses != nullptr) {
    usb_bus* bus = usb_busses;
    usb_busses = bus->next;
    while (bus->devices != nullptr) {
      struct usb_device* dev = bus->devices;
      bus->devices = dev->next;
      freeNode(dev);
    }
    std::free(bus);
  }
  s.nodeKeys.clear();
  s.devices.clear();
  s.freedNodes = 0;
}

void setLockProbe(bool (*probe)()) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.lockProbe = probe;
}

}  // namespace fakeusb

using namespace fakeusb;

extern "C" {

// Only counts calls, so tests can check how often the driver initialises libusb.
void usb_init(void) {
  std::lock_guard<std::mutex> lock(state().mutex);
  ++state().initCalls;
}

void usb_set_debug(int) {}

char* usb_strerror(void) {
  static char text[] = "fake libusb error";
  return text;
}

// Adds one bus at the head for each distinct bus name among plugged devices. A bus is never
// removed, even when all its devices are gone. Returns the number added. location is the name read
// as a number, for example "002" gives 2.
int usb_find_busses(void) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  int changes = 0;
  for (const auto& entry : s.devices) {
    if (!entry.second.plugged) continue;
    const std::string& name = entry.second.spec.bus;
    bool known = false;
    for (usb_bus* bus = usb_busses; bus != nullptr; bus = bus->next) {
      if (name == bus->dirname) known = true;
    }
    if (known) continue;
    usb_bus* bus = static_cast<usb_bus*>(std::calloc(1, sizeof(usb_bus)));
    std::snprintf(bus->dirname, sizeof bus->dirname, "%s", name.c_str());
    bus->location = static_cast<uint32_t>(std::atoi(name.c_str()));
    bus->next = usb_busses;
    if (usb_busses != nullptr) usb_busses->prev = bus;
    usb_busses = bus;
    ++changes;
  }
  return changes;
}

// For each bus, first frees the nodes whose device is unplugged or forgotten. Then it adds nodes
// for plugged devices on that bus that are not yet listed. A device whose bus has not been found
// yet stays unlisted. Returns the removals plus the additions.
int usb_find_devices(void) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  int changes = 0;
  for (usb_bus* bus = usb_busses; bus != nullptr; bus = bus->next) {
    std::set<int> listed;
    for (struct usb_device* dev = bus->devices; dev != nullptr;) {
      struct usb_device* next = dev->next;
      // operator[] gives 0 for a node it doesn't know. Key 0 is never issued, so such a node is
      // treated as gone.
      const int key = s.nodeKeys[dev];
      auto it = s.devices.find(key);
      if (it == s.devices.end() || !it->second.plugged) {
        unlinkDevice(bus, dev);
        s.nodeKeys.erase(dev);
        freeNode(dev);
        ++s.freedNodes;
        ++changes;
      } else {
        listed.insert(key);
      }
      dev = next;
    }
    for (const auto& entry : s.devices) {
      if (!entry.second.plugged || entry.second.spec.bus != bus->dirname) continue;
      if (listed.count(entry.first) != 0) continue;
      struct usb_device* dev = makeNode(bus, entry.second.spec);
      s.nodeKeys[dev] = entry.first;
      linkDeviceFront(bus, dev);
      ++changes;
    }
  }
  return changes;
}

struct usb_bus* usb_get_busses(void) {
  return usb_busses;
}

// Only nodes from the current lists can be opened. An unknown node, an unplugged device or a
// pending failOpens count each give null.
usb_dev_handle* usb_open(struct usb_device* dev) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto node = s.nodeKeys.find(dev);
  if (node == s.nodeKeys.end()) return nullptr;
  auto it = s.devices.find(node->second);
  if (it == s.devices.end() || !it->second.plugged) return nullptr;
  if (it->second.spec.failOpens > 0) {
    --it->second.spec.failOpens;
    return nullptr;
  }
  usb_dev_handle* handle = new usb_dev_handle{node->second, dev};
  s.handles.insert(handle);
  ++it->second.counters.opens;
  return handle;
}

// A handle not in the set returns -9 and is not deleted. Closes are counted even for unplugged
// devices.
int usb_close(usb_dev_handle* handle) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.handles.erase(handle) == 0) return -9;
  FakeDevice* device = deviceOf(handle);
  if (device != nullptr) ++device->counters.closes;
  delete handle;
  return 0;
}

struct usb_device* usb_device(usb_dev_handle* handle) {
  return handle != nullptr ? handle->device : nullptr;
}

// While failConfigurations is above zero, each call counts it down and returns kBusy.
int usb_set_configuration(usb_dev_handle* handle, int) {
  std::lock_guard<std::mutex> lock(state().mutex);
  FakeDevice* device = liveDevice(handle);
  if (device == nullptr) return kNoDevice;
  if (device->spec.failConfigurations > 0) {
    --device->spec.failConfigurations;
    return kBusy;
  }
  return 0;
}

int usb_claim_interface(usb_dev_handle* handle, int) {
  std::lock_guard<std::mutex> lock(state().mutex);
  FakeDevice* device = liveDevice(handle);
  if (device == nullptr) return kNoDevice;
  if (device->spec.claimResult < 0) return device->spec.claimResult;
  ++device->counters.claims;
  return 0;
}

// The release is counted even when the device is gone, but then kNoDevice is returned.
int usb_release_interface(usb_dev_handle* handle, int) {
  std::lock_guard<std::mutex> lock(state().mutex);
  FakeDevice* recorded = deviceOf(handle);
  if (recorded != nullptr) ++recorded->counters.releases;
  return liveDevice(handle) != nullptr ? 0 : kNoDevice;
}

int usb_set_altinterface(usb_dev_handle* handle, int) {
  std::lock_guard<std::mutex> lock(state().mutex);
  return liveDevice(handle) != nullptr ? 0 : kNoDevice;
}

int usb_resetep(usb_dev_handle* handle, unsigned int) {
  std::lock_guard<std::mutex> lock(state().mutex);
  return liveDevice(handle) != nullptr ? 0 : kNoDevice;
}

int usb_clear_halt(usb_dev_handle* handle, unsigned int) {
  std::lock_guard<std::mutex> lock(state().mutex);
  return liveDevice(handle) != nullptr ? 0 : kNoDevice;
}

int usb_reset(usb_dev_handle* handle) {
  std::lock_guard<std::mutex> lock(state().mutex);
  return liveDevice(handle) != nullptr ? 0 : kNoDevice;
}

int usb_bulk_write(usb_dev_handle* handle, int ep, const char* bytes, int size, int) {
  return transfer(handle, Kind::BulkWrite, ep, reinterpret_cast<const uint8_t*>(bytes), nullptr,
                  size);
}

int usb_bulk_read(usb_dev_handle* handle, int ep, char* bytes, int size, int) {
  return transfer(handle, Kind::BulkRead, ep, nullptr, reinterpret_cast<uint8_t*>(bytes), size);
}

int usb_interrupt_write(usb_dev_handle* handle, int ep, const char* bytes, int size, int) {
  return transfer(handle, Kind::InterruptWrite, ep, reinterpret_cast<const uint8_t*>(bytes),
                  nullptr, size);
}

int usb_interrupt_read(usb_dev_handle* handle, int ep, char* bytes, int size, int) {
  return transfer(handle, Kind::InterruptRead, ep, nullptr, reinterpret_cast<uint8_t*>(bytes),
                  size);
}

// Control transfers: the model sees the request as the endpoint; direction
// from bit 7 of the request type.
int usb_control_msg(usb_dev_handle* handle, int requesttype, int request, int value, int,
                    char* bytes, int size, int) {
  uint8_t* data = reinterpret_cast<uint8_t*>(bytes);
  // The request type and value travel with the transfer, into the record and to the model. The IN
  // bit decides whether the buffer is filled or sent.
  const ControlSetup setup{requesttype, value};
  if ((requesttype & USB_ENDPOINT_IN) != 0) {
    return transfer(handle, Kind::Control, request, nullptr, data, size, setup);
  }
  return transfer(handle, Kind::Control, request, data, nullptr, size, setup);
}

// Index 0 yields "?" and the serial index yields the serial. Any other index, or an empty serial,
// gives -32. At most buflen-1 bytes are copied plus a terminator, and their count is returned. For
// example, a 10-character serial with buflen 8 returns 7. A null buffer or zero length leaves
// kNoDevice.
int usb_get_string_simple(usb_dev_handle* handle, int index, char* buf, size_t buflen) {
  int result = kNoDevice;
  {
    std::lock_guard<std::mutex> lock(state().mutex);
    FakeDevice* device = liveDevice(handle);
    FakeDevice* recorded = deviceOf(handle);
    if (device != nullptr && buf != nullptr && buflen > 0) {
      std::string text;
      if (index == 0) {
        text = "?";  // the language list, as the real call renders it
        result = 0;
      } else if (index == device->spec.serialIndex && !device->spec.serial.empty()) {
        text = device->spec.serial;
        result = 0;
      } else {
        result = -32;
      }
      if (result == 0) {
        const size_t n = text.size() < buflen - 1 ? text.size() : buflen - 1;
        std::memcpy(buf, text.data(), n);
        buf[n] = '\0';
        result = static_cast<int>(n);
      }
    }
    if (recorded != nullptr) {
      // The string index is recorded in the endpoint field, with no bytes.
      recorded->transcript.push_back(
          Record{Kind::GetString, index, {}, result, std::this_thread::get_id(), probeLock()});
    }
  }
  return result;
}

// The language id is ignored, so this behaves exactly like usb_get_string_simple.
int usb_get_string(usb_dev_handle* handle, int index, int, char* buf, size_t buflen) {
  return usb_get_string_simple(handle, index, buf, buflen);
}

// Descriptor reads never return data: a live device answers -32.
int usb_get_descriptor(usb_dev_handle* handle, unsigned char, unsigned char, void*, int) {
  std::lock_guard<std::mutex> lock(state().mutex);
  return liveDevice(handle) != nullptr ? -32 : kNoDevice;
}

int usb_get_descriptor_by_endpoint(usb_dev_handle* handle, int, unsigned char, unsigned char, void*,
                                   int) {
  std::lock_guard<std::mutex> lock(state().mutex);
  return liveDevice(handle) != nullptr ? -32 : kNoDevice;
}

// A live device answers both kernel-driver calls with -61 and nothing else changes.
int usb_get_driver_np(usb_dev_handle* handle, int, char*, unsigned int) {
  std::lock_guard<std::mutex> lock(state().mutex);
  return liveDevice(handle) != nullptr ? -61 : kNoDevice;
}

int usb_detach_kernel_driver_np(usb_dev_handle* handle, int) {
  std::lock_guard<std::mutex> lock(state().mutex);
  return liveDevice(handle) != nullptr ? -61 : kNoDevice;
}

}  // extern "C"
