// Running one capture for the driver tests.
#include "support/driver_helpers.h"

namespace plugintest {

std::vector<Event> captureEvents(RdSensorDriver* sensor, size_t count) {
  EXPECT_EQ(sensor->startCapture(&Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
  EXPECT_TRUE(Recorder::instance().waitFor(
      [count](const std::vector<Event>& e) { return e.size() >= count; }));
  EXPECT_EQ(sensor->stopCapture(), RD_CAP_OK);
  return Recorder::instance().events();
}

}  // namespace plugintest
