// Stand-in for the Hlv scan library: every ordinal the scanner bridge uses,
// with the library's argument shapes, nonzero for success and ordinal 20 for
// the last error code. Answers come from the script; see fake_hlv_script.h.
#include <string.h>
#include <windows.h>

#include "byte_io.h"
#include "fake_hlv_script.h"
#include "hlv_scan_api.h"

namespace {

// One script for the whole DLL, read and written by the test through fakeHlvScript; as static
// storage it starts zeroed on each load.
FakeHlvScript g_script;
// The handle handed out is the script's own address, so it is never null and every ordinal sees
// the same value.
void* const kHandle = &g_script;

// Every device ordinal ends here: it counts the call, keeps the handle it got and returns the
// scripted result. Output buffers are filled before this point, so a failing ordinal still writes
// them.
int answer(int ordinal, void* device) {
  ++g_script.calls[ordinal];
  g_script.handle[ordinal] = device;
  return g_script.result[ordinal];
}

void storeVersion(uint8_t* p, const uint16_t* version) {
  for (int i = 0; i < 4; ++i) ridgel::storeU16LE(p + 2 * i, version[i]);
}

}  // namespace

extern "C" {

// Exported by name so the test can reach the script with GetProcAddress once the bridge has
// brought this DLL in.
__declspec(dllexport) FakeHlvScript* fakeHlvScript(void) { return &g_script; }

// The bridge gets a handle only while result[1] is nonzero.
void* __stdcall hlvOpenDevice(void) { return answer(1, nullptr) != 0 ? kHandle : nullptr; }

int __stdcall hlvCloseDevice(void* device) { return answer(2, device); }

// Width, height and byte count go at offsets 0, 4 and 8, where the bridge's GetImageSize reads
// them back.
int __stdcall hlvGetImageSize(void* device, uint8_t* imageSize) {
  ridgel::storeU32LE(imageSize, static_cast<uint32_t>(g_script.imageWidth));
  ridgel::storeU32LE(imageSize + 4, static_cast<uint32_t>(g_script.imageHeight));
  ridgel::storeU32LE(imageSize + 8, static_cast<uint32_t>(g_script.imageBytes));
  return answer(3, device);
}

int __stdcall hlvGetFrame(void* device, uint8_t* frame, void* reserved) {
  g_script.reserved = reserved;
  // Writes imageBytes bytes whatever the array's length, so only the bridge's size check keeps
  // this inside the array.
  memset(frame, g_script.imageFill, static_cast<size_t>(g_script.imageBytes));
  return answer(4, device);
}

int __stdcall hlvIsFingerPresent(void* device, void* reserved) {
  g_script.reserved = reserved;
  return answer(5, device);
}

int __stdcall hlvSetOptions(void* device, int mask, int flags) {
  g_script.intArgs[0] = mask;
  g_script.intArgs[1] = flags;
  return answer(6, device);
}

int __stdcall hlvSave7Bytes(void* device, const uint8_t* data) {
  memcpy(g_script.data, data, 7);
  return answer(12, device);
}

// Writes into the bridge's local buffer even when result[13] is zero; the Java array changes only
// if the bridge copies after a success.
int __stdcall hlvRestore7Bytes(void* device, uint8_t* data) {
  memcpy(data, g_script.restored, 7);
  return answer(13, device);
}

int __stdcall hlvSetNewAuthorizationCode(void* device, const uint8_t* code) {
  memcpy(g_script.code, code, 7);
  return answer(14, device);
}

int __stdcall hlvSaveSecret7Bytes(void* device, const uint8_t* code, const uint8_t* data) {
  memcpy(g_script.code, code, 7);
  memcpy(g_script.data, data, 7);
  return answer(15, device);
}

int __stdcall hlvRestoreSecret7Bytes(void* device, const uint8_t* code, uint8_t* data) {
  memcpy(g_script.code, code, 7);
  memcpy(data, g_script.restored, 7);
  return answer(16, device);
}

int __stdcall hlvSetDiodesStatus(void* device, int first, int second) {
  g_script.intArgs[0] = first;
  g_script.intArgs[1] = second;
  return answer(17, device);
}

int __stdcall hlvGetDiodesStatus(void* device, int* first, int* second) {
  *first = g_script.diodes[0];
  *second = g_script.diodes[1];
  return answer(18, device);
}

int __stdcall hlvGetDeviceInfo(void* device, uint8_t* deviceInfo) {
  // Keeps the size the bridge stored in the record's first four bytes; ordinal 22 overwrites the
  // same field.
  g_script.recordSize = ridgel::loadU32LE(deviceInfo);
  deviceInfo[kHlvDeviceInfoCompatibility] = g_script.compatibility;
  return answer(19, device);
}

// Not routed through answer: it takes no handle and always returns lastError, counted under
// ordinal 20.
int __stdcall hlvGetLastError(void) {
  ++g_script.calls[20];
  return g_script.lastError;
}

int __stdcall hlvGetVersionInfo(void* device, uint8_t* versionInfo) {
  g_script.recordSize = ridgel::loadU32LE(versionInfo);
  storeVersion(versionInfo + kHlvVersionScanApi, g_script.scanApiVersion);
  storeVersion(versionInfo + kHlvVersionHardware, g_script.hardwareVersion);
  storeVersion(versionInfo + kHlvVersionFirmware, g_script.firmwareVersion);
  return answer(22, device);
}

int __stdcall hlvGetImage2(void* device, int mode, uint8_t* image) {
  g_script.intArgs[0] = mode;
  memset(image, g_script.imageFill, static_cast<size_t>(g_script.imageBytes));
  return answer(123, device);
}

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
