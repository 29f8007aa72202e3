// Helpers of the driver tests: plugging a simulated reader and running one
// capture until the recorder has seen a number of events.
#pragma once

#include <memory>
#include <vector>

#include "fake_libusb.h"
#include "sensor_driver.h"
#include "support/plugin_fixture.h"

namespace plugintest {

// Plugs spec with a new Model answering its transfers; *key, when given,
// receives the fake's device key.
template <typename Model>
std::shared_ptr<Model> plugWithModel(const fakeusb::DeviceSpec& spec, int* key) {
  const int plugged = fakeusb::plug(spec);
  auto model = std::make_shared<Model>();
  fakeusb::setModel(plugged, model);
  if (key != nullptr) *key = plugged;
  return model;
}

// Starts capture on sensor with the recorder's callbacks, waits (up to 10 s)
// for count events, stops, and returns every event recorded.
std::vector<Event> captureEvents(RdSensorDriver* sensor, size_t count);

}  // namespace plugintest
