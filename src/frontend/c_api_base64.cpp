// The base64 and version exports: they need no initialised library.
#include "ridgel/ridgel.h"

#include "frontend/base64.h"

extern "C" {

RD_EXPORT int RdEncodeBase64(const char* data, int length, char* out, unsigned int* outLength) {
  // A null data pointer is accepted only with length 0, so empty input needs no buffer.
  if ((data == nullptr && length != 0) || out == nullptr || outLength == nullptr) {
    return RD_ERROR_INVALID_ARGUMENT;
  }
  // Exceptions become codes so that none cross the C boundary.
  try {
    return ridgel::base64Encode(data, length, out, outLength);
  } catch (...) {
    return RD_ERROR_UNEXPECTED;
  }
}

RD_EXPORT int RdDecodeBase64(const char* data, int length, char* out, unsigned int* outLength) {
  if ((data == nullptr && length != 0) || out == nullptr || outLength == nullptr) {
    return RD_ERROR_INVALID_ARGUMENT;
  }
  try {
    return ridgel::base64Decode(data, length, out, outLength);
  } catch (...) {
    return RD_ERROR_UNEXPECTED;
  }
}

RD_EXPORT int RdIsBase64Encoding(const char* data, int length) {
  // A null pointer gives 0 rather than an error code.
  if (data == nullptr) return 0;
  return ridgel::isBase64Text(data, length);
}

// This works without RdInitialize and reports 6.0.
RD_EXPORT int RdGetRidgelVersion(unsigned char* major, unsigned char* minor) {
  if (major == nullptr || minor == nullptr) return RD_ERROR_INVALID_ARGUMENT;
  *major = 6;
  *minor = 0;
  return RD_OK;
}

}  // extern "C"
