// The plug-in's entry: the table of capture objects handed to the library.
#include "ridgel/ridgel_capture.h"

namespace {

// Filled while the shared object loads; NULL-terminated.
RdCaptureBase* capPluginTable[] = {nullptr};

}  // namespace

extern "C" __attribute__((visibility("default"))) RdCaptureBase** getCapPlugins() {
  return capPluginTable;
}
