// The script of the stand-in hlvScanAPI.dll: what each ordinal answers and
// what it was called with. The test program reaches it through the DLL's
// named export fakeHlvScript.
#ifndef RIDGEL_FAKE_HLV_SCRIPT_H
#define RIDGEL_FAKE_HLV_SCRIPT_H

#include <stdint.h>

enum { kFakeHlvOrdinals = 124 };

struct FakeHlvScript {
  // Answers.
  int32_t result[kFakeHlvOrdinals];  // what each ordinal returns (ordinal 1: nonzero = a handle)
  int32_t lastError;                 // what ordinal 20 returns
  int32_t imageWidth, imageHeight, imageBytes;
  uint8_t compatibility;
  uint16_t scanApiVersion[4], hardwareVersion[4], firmwareVersion[4];
  uint8_t imageFill;         // ordinals 4 and 123 write imageBytes of this byte
  uint8_t restored[7];       // what ordinals 13 and 16 hand back
  int32_t diodes[2];         // what ordinal 18 hands back
  // Calls seen.
  int32_t calls[kFakeHlvOrdinals];
  void* handle[kFakeHlvOrdinals];  // the handle each ordinal got last
  int32_t intArgs[2];              // the int arguments of ordinals 6, 17 and 123
  void* reserved;                  // the last argument of ordinals 4 and 5
  uint32_t recordSize;             // the size field of the last record of ordinals 19 and 22
  uint8_t code[7], data[7];        // the bytes ordinals 12, 14 and 15 got
};

typedef FakeHlvScript* (*FakeHlvScriptFunction)(void);

#endif
