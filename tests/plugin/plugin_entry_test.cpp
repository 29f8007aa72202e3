// The shipped CapPluginNorvel.so loaded as the library loads it (dlopen,
// getCapPlugins) and driven through RdCaptureBase over the fake libusb.
#include <dlfcn.h>

#include <string>
#include <vector>

#include "ridgel/ridgel_capture.h"
#include "support/aes1610_simulator.h"
#include "support/plugin_fixture.h"

namespace plugintest {
namespace {

// Opens the plugin with RTLD_NOW so unresolved symbols fail here rather than at first use. The
// handle is never closed, and dlopen of an already loaded path hands back the same loaded object,
// so a second call reaches the same getCapPlugins. When either step fails it records a test
// failure and returns nullptr.
RdCaptureBase** loadTable() {
  void* plugin = dlopen(CAPPLUGIN_PATH, RTLD_NOW);
  EXPECT_NE(plugin, nullptr) << dlerror();
  if (plugin == nullptr) return nullptr;
  auto entry = reinterpret_cast<RdGetCapPluginsFunction>(dlsym(plugin, "getCapPlugins"));
  EXPECT_NE(entry, nullptr);
  return entry != nullptr ? entry() : nullptr;
}

// The table is a null-terminated array of capture objects, so the walk stops at the first null
// entry; the table itself must not be null.
std::vector<std::string> names(RdCaptureBase** table) {
  std::vector<std::string> out;
  for (RdCaptureBase** entry = table; *entry != nullptr; ++entry)
    out.push_back((*entry)->getName());
  return out;
}

// Linear search comparing each getName() as a string; the first match wins, and nullptr means no
// entry carries that name.
RdCaptureBase* byName(RdCaptureBase** table, const std::string& name) {
  for (RdCaptureBase** entry = table; *entry != nullptr; ++entry) {
    if (name == (*entry)->getName()) return *entry;
  }
  return nullptr;
}

using CapPluginEntry = FakeUsbTest;

// Both the pointer identity and the exact order of the seven names are checked, so adding,
// removing or reordering an entry breaks this test.
TEST_F(CapPluginEntry, EveryCallReturnsTheSameTableOfCaptureObjects) {
  RdCaptureBase** first = loadTable();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(loadTable(), first);
  EXPECT_EQ(names(first), (std::vector<std::string>{"BIOI", "DPMS", "Hlvn", "UpTC", "Au16",
                                                    "Au25", "Au40"}));
}

TEST_F(CapPluginEntry, SimulatedAes1610DeliversEventsAndImage) {
  RdCaptureBase** table = loadTable();
  ASSERT_NE(table, nullptr);
  RdCaptureBase* au16 = byName(table, "Au16");
  ASSERT_NE(au16, nullptr);
  const Swipe swipe = fingerSwipe(3, true);
  plugAes1610(7)->queue(swipe);

  ASSERT_EQ(au16->initialize(&Recorder::status), RD_CAP_OK);
  ASSERT_TRUE(Recorder::instance().waitFor(
      [](const std::vector<Event>& e) { return countEvents(e, "Au16107", RD_SENSOR_PLUG) == 1; }));
  EXPECT_EQ(au16->startCapture("Au16107", &Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
  ASSERT_TRUE(Recorder::instance().waitFor(
      [](const std::vector<Event>& e) { return countEvents(e, "Au16107", RD_FINGER_UP) == 1; }));
  EXPECT_EQ(au16->stopCapture("Au16107"), RD_CAP_OK);
  // A second stop is not treated as success: once capture has stopped, stopping again reports
  // NOT_CAPTURING.
  EXPECT_EQ(au16->stopCapture("Au16107"), RD_CAP_NOT_CAPTURING);
  EXPECT_EQ(au16->finalize(), RD_CAP_OK);

  // Expected order is plug, finger down, image (code 0), finger up, so the image event sits at
  // index 2.
  const std::vector<Event> events = Recorder::instance().events();
  ASSERT_EQ(eventCodes(events),
            (std::vector<int>{RD_SENSOR_PLUG, RD_FINGER_DOWN, 0, RD_FINGER_UP}));
  int height = 0;
  EXPECT_EQ(events[2].pixels, Aes1610Simulator::expectedImage(swipe, &height));
  EXPECT_EQ(events[2].width, 128);
  EXPECT_EQ(events[2].height, 8 + 103 * 3);
  EXPECT_EQ(events[2].resX, 500);
  // After finalize no handle the plugin opened may remain open on the fake bus.
  EXPECT_EQ(fakeusb::openHandles(), 0);
}

}  // namespace
}  // namespace plugintest
