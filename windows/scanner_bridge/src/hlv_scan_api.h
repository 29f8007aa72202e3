// The Hlv scan library (hlvScanAPI.dll), imported by ordinal only: the names
// below exist only in our import library. Every call returns nonzero on
// success and zero on failure; hlvGetLastError then tells why. The records
// are little-endian byte layouts, read and written with the helpers of
// byte_io.h (src/common).
#ifndef RIDGEL_HLV_SCAN_API_H
#define RIDGEL_HLV_SCAN_API_H

#include <stdint.h>

// Device information: uint32 size (set before the call), then the
// compatibility code byte.
enum { kHlvDeviceInfoSize = 9, kHlvDeviceInfoCompatibility = 4 };
// Version information: uint32 size (set before the call), then the scan
// library's, the hardware's and the firmware's versions, four uint16 each.
enum {
  kHlvVersionInfoSize = 28,
  kHlvVersionScanApi = 4,
  kHlvVersionHardware = 12,
  kHlvVersionFirmware = 20,
  kHlvVersionMissing = 0xFFFF,  // a missing third or fourth number
};
// Image size: int32 width, height and size in bytes.
enum { kHlvImageSizeSize = 12 };
// The length of the stored and secret byte blocks and the authorisation code.
enum { kHlvBlockSize = 7 };

extern "C" {
void* __stdcall hlvOpenDevice(void);                                            // ordinal 1
int __stdcall hlvCloseDevice(void* device);                                     // 2
int __stdcall hlvGetImageSize(void* device, uint8_t* imageSize);                // 3
int __stdcall hlvGetFrame(void* device, uint8_t* frame, void* reserved);        // 4
int __stdcall hlvIsFingerPresent(void* device, void* reserved);                 // 5
int __stdcall hlvSetOptions(void* device, int mask, int flags);                 // 6
int __stdcall hlvSave7Bytes(void* device, const uint8_t* data);                 // 12
int __stdcall hlvRestore7Bytes(void* device, uint8_t* data);                    // 13
int __stdcall hlvSetNewAuthorizationCode(void* device, const uint8_t* code);    // 14
int __stdcall hlvSaveSecret7Bytes(void* device, const uint8_t* code,
                                  const uint8_t* data);                         // 15
int __stdcall hlvRestoreSecret7Bytes(void* device, const uint8_t* code,
                                     uint8_t* data);                            // 16
int __stdcall hlvSetDiodesStatus(void* device, int first, int second);          // 17
int __stdcall hlvGetDiodesStatus(void* device, int* first, int* second);        // 18
int __stdcall hlvGetDeviceInfo(void* device, uint8_t* deviceInfo);              // 19
int __stdcall hlvGetLastError(void);                                            // 20
int __stdcall hlvGetVersionInfo(void* device, uint8_t* versionInfo);            // 22
int __stdcall hlvGetImage2(void* device, int mode, uint8_t* image);             // 123
}

#endif
