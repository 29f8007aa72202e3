// The plug-in's entry: the table of capture objects handed to the library.
#include "aes1610/capture_aes1610.h"
#include "aes2501/capture_aes2501.h"
#include "aes4000/capture_aes4000.h"
#include "bioi/capture_bioi.h"
#include "dpms/capture_dpms.h"
#include "hlv/capture_hlv.h"
#include "ridgel/ridgel_capture.h"
#include "upektc/capture_upektc.h"

namespace {

// Made while the shared object loads and never destroyed; NULL-terminated.
// Families whose drivers this plug-in does not carry have no entry.
RdCaptureBase* const capPluginTable[] = {
    static_cast<RdCaptureBase*>(new RdCaptureBioI()),
    static_cast<RdCaptureBase*>(new RdCaptureDPMS()),
    static_cast<RdCaptureBase*>(new RdCaptureHlv()),
    static_cast<RdCaptureBase*>(new RdCaptureUpekTC()),
    static_cast<RdCaptureBase*>(new RdCaptureAES1610()),
    static_cast<RdCaptureBase*>(new RdCaptureAES2501()),
    static_cast<RdCaptureBase*>(new RdCaptureAES4000()),
    nullptr,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) RdCaptureBase** getCapPlugins() {
  return const_cast<RdCaptureBase**>(capPluginTable);
}
