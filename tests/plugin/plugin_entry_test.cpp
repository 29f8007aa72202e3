// The shipped CapPluginNorvel.so loaded as the library loads it, over the
// fake libusb.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ridgel/ridgel_capture.h"

namespace {

RdGetCapPluginsFunction loadEntry() {
  void* plugin = dlopen(CAPPLUGIN_PATH, RTLD_NOW);
  EXPECT_NE(plugin, nullptr) << dlerror();
  if (plugin == nullptr) return nullptr;
  return reinterpret_cast<RdGetCapPluginsFunction>(dlsym(plugin, "getCapPlugins"));
}

std::vector<std::string> names(RdCaptureBase** table) {
  std::vector<std::string> out;
  for (RdCaptureBase** entry = table; *entry != nullptr; ++entry) out.push_back((*entry)->getName());
  return out;
}

TEST(CapPluginEntry, EveryCallReturnsTheSameTable) {
  RdGetCapPluginsFunction getCapPlugins = loadEntry();
  ASSERT_NE(getCapPlugins, nullptr);
  RdCaptureBase** first = getCapPlugins();
  RdCaptureBase** second = getCapPlugins();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  for (const std::string& name : names(first)) {
    EXPECT_EQ(name.size(), 4u);
    EXPECT_NE(name, "UpTS");
  }
}

}  // namespace
