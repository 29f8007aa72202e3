// A capture plug-in whose entry point makes a capture call of its own: it
// adds its object through RdCapAddPlugin while discovery runs, as some
// plug-ins register themselves. Before that it calls the program's
// ridgelTestDuringDiscovery, when the program has one, so a test can act
// while discovery is under way. Both are looked up at run time: the
// plug-in needs no symbol of the library.
#include <dlfcn.h>

#include "ridgel/ridgel_capture.h"

namespace {

class NestedCallPlugin : public RdCaptureBase {
 public:
  int startCapture(const char*, RdCapFingerCallback, RdSensorImageCallback, int) override { return 0; }
  int stopCapture(const char*) override { return 0; }
  int initialize(RdCapStatusCallback) override { return 0; }
  int finalize() override { return 0; }
  const char* getName() override { return "Nest"; }
  int getSensorInfo(const char*, const char**) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved8(const char*) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved9(const char*, unsigned char) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved10(const char*, void*) override { return RD_CAP_NOT_SUPPORTED; }
  int setSensorOption(const char*, unsigned char) override { return RD_CAP_NOT_SUPPORTED; }
  int getSensorOption(const char*, unsigned char*) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved13(const char*, unsigned char) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved14(const char*, void*) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved15(const char*, int) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved16(const char*, int) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved17(const char*, int) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved18(const char*, int) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved19(const char*, unsigned char) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved20(const char*, void*) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved21(const char*, unsigned char, unsigned char) override { return RD_CAP_NOT_SUPPORTED; }
  int reserved22(const char*, void*, void*) override { return RD_CAP_NOT_SUPPORTED; }
};

NestedCallPlugin object;
RdCaptureBase* none[] = {nullptr};

}  // namespace

extern "C" __attribute__((visibility("default"))) RdCaptureBase** getCapPlugins(void) {
  using Hook = void (*)(void);
  using Add = int (*)(RdCaptureBase*);
  if (const auto hook = reinterpret_cast<Hook>(dlsym(RTLD_DEFAULT, "ridgelTestDuringDiscovery"))) hook();
  if (const auto add = reinterpret_cast<Add>(dlsym(RTLD_DEFAULT, "RdCapAddPlugin"))) add(&object);
  return none;
}
