// A capture plug-in built against the public capture header, for the
// loader tests. One source, several variants chosen at build time:
//   TEST_PLUGIN_NAME        the 4-character name of its one object
//   TEST_PLUGIN_NULL_ARRAY  getCapPlugins returns null
//   TEST_PLUGIN_NULL_NAME   the object's getName returns null
//   TEST_PLUGIN_UNRESOLVED  the file needs a symbol nothing defines
//   TEST_PLUGIN_NO_ENTRY    the file has no getCapPlugins
// Its object announces itself through the status callback when initialised.
#include "options_unsupported.h"

#ifndef TEST_PLUGIN_NAME
#define TEST_PLUGIN_NAME "PlgA"
#endif

#ifdef TEST_PLUGIN_UNRESOLVED
extern "C" int ridgelTestSymbolThatNothingDefines(void);
#endif

namespace {

class HeaderPlugin : public OptionsUnsupported {
 public:
  int startCapture(const char*, RdCapFingerCallback, RdSensorImageCallback, int) override { return 0; }
  int stopCapture(const char*) override { return 0; }
  int initialize(RdCapStatusCallback status) override {
#ifdef TEST_PLUGIN_UNRESOLVED
    if (ridgelTestSymbolThatNothingDefines() != 0) return -1;
#endif
    if (status != nullptr) status(TEST_PLUGIN_NAME, RD_SENSOR_PLUG);
    return 0;
  }
  int finalize() override { return 0; }
  const char* getName() override {
#ifdef TEST_PLUGIN_NULL_NAME
    return nullptr;
#else
    return TEST_PLUGIN_NAME;
#endif
  }
};

HeaderPlugin object;
[[maybe_unused]] RdCaptureBase* objects[] = {&object, nullptr};

}  // namespace

#ifndef TEST_PLUGIN_NO_ENTRY
extern "C" __attribute__((visibility("default"))) RdCaptureBase** getCapPlugins() {
#ifdef TEST_PLUGIN_NULL_ARRAY
  return nullptr;
#else
  return objects;
#endif
}
#endif
