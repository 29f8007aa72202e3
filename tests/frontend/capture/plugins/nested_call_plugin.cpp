// A capture plug-in whose entry point makes a capture call of its own: it
// adds its object through RdCapAddPlugin while discovery runs, as some
// plug-ins register themselves. Before that it calls the program's
// ridgelTestDuringDiscovery, when the program has one, so a test can act
// while discovery is under way. Both are looked up at run time: the
// plug-in needs no symbol of the library.
#include <dlfcn.h>

#include "options_unsupported.h"

namespace {

class NestedCallPlugin : public OptionsUnsupported {
 public:
  int startCapture(const char*, RdCapFingerCallback, RdSensorImageCallback, int) override { return 0; }
  int stopCapture(const char*) override { return 0; }
  int initialize(RdCapStatusCallback) override { return 0; }
  int finalize() override { return 0; }
  const char* getName() override { return "Nest"; }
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
