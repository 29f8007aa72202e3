// The plug-in's entry: the table of capture objects handed to the library.
#include "aes1610/capture_aes1610.h"
#include "bioi/capture_bioi.h"
#include "ridgel/ridgel_capture.h"
#include "upektc/capture_upektc.h"

namespace {

// Made while the shared object loads and never destroyed; NULL-terminated.
// Families whose drivers this plug-in does not carry have no entry.
RdCaptureBase* const capPluginTable[] = {
    static_cast<RdCaptureBase*>(new RdCaptureBioI()),
    static_cast<RdCaptureBase*>(new RdCaptureUpekTC()),
    static_cast<RdCaptureBase*>(new RdCaptureAES1610()),
    nullptr,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) RdCaptureBase** getCapPlugins() {
  return const_cast<RdCaptureBase**>(capPluginTable);
}
