// Code maps of the front end, one function per source.
#include "frontend/context/code_maps.h"

#include "features/formats/serializer_registry.h"

namespace ridgel {

int mapExtractResult(int result) {
  if (result == 1) return 0;
  if (result == -5) return -115;
  return -108;
}

int mapPublicFormat(int format) {
  const int code = internalFormatCode(format);
  return code < 0 ? -208 : code;
}

int mapMatcherResult(int result) {
  switch (result) {
    case 2:
      return 1;
    case 0:
    case 1:
      return 0;
    case -1:
      return -8;
    case -5:
    case -7:
    case -107:
      return result;
    default:
      return -113;
  }
}

int mapConsolidateResult(int result) {
  if (result >= 0) return result;
  if (result == -1) return 0;
  if (result == -3) return -114;
  return -113;
}

int mapWriteFailure(size_t required, int capacity, int refused) {
  if (required == 0) return refused;
  if (capacity < 0 || required > static_cast<size_t>(capacity)) return -114;
  return -113;
}

namespace {

// The capture plug-in codes that both plug-in maps share; the two differ
// only in what -14 (no file name / bad template) and -6 (unsupported) mean.
int mapPluginResult(int result, int minus14, int minus6) {
  switch (result) {
    case 0:
      return 0;
    case -14:
      return minus14;
    case -13:
      return -201;
    case -10:
      return -107;
    case -6:
      return minus6;
    case -4:
      return -204;
    case -2:
      return -7;
    default:
      return -113;
  }
}

}  // namespace

int mapCaptureResult(int result) { return mapPluginResult(result, -8, -113); }

int mapFileLoadResult(int result) { return mapPluginResult(result, -207, -208); }

int qualityClass(signed char quality) {
  if (quality < 20) return 0;
  if (quality < 60) return 1;
  return 2;
}

int enrollmentClass(int r, int q, int cov) {
  if (q <= 9 || r <= 2) return 0;
  if (q <= 39) return 1;
  if (r <= 9 && cov <= 119) return 1;
  if (q >= 70 && cov >= 140) return 3;
  return 2;
}

}  // namespace ridgel
