/*
 * Builds the text GetVersionInfo returns from a device-information record and a
 * version-information record. formatVersionText picks a model name from the compatibility byte. It
 * then appends the four ScanAPI numbers and the firmware and hardware versions through one
 * TextBuilder, which tracks its length so each append lands after the last one and the buffer
 * stays NUL-terminated. appendVersion leaves out a third or fourth number equal to
 * kHlvVersionMissing.
 */
#include "version_text.h"

#include <stdarg.h>
#include <stdio.h>

#include "byte_io.h"
#include "hlv_scan_api.h"

namespace {

// Appends formatted text without ever writing past the buffer.
class TextBuilder {
 public:
  TextBuilder(char* text, size_t capacity) : text_(text), capacity_(capacity) {
    // With a capacity of zero nothing is written, and every later append returns at once because
    // length_ + 1 is never below zero.
    if (capacity_ > 0) text_[0] = '\0';
  }

  void append(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (length_ + 1 >= capacity_) return;
    va_list args;
    va_start(args, format);
    int written = vsnprintf(text_ + length_, capacity_ - length_, format, args);
    va_end(args);
    if (written < 0) return;
    // vsnprintf reports the untruncated length, so length_ advances only by what fit. With
    // capacity 10 and length_ 7, a five-character append gives room 2 and length_ 9, and the next
    // append returns at once.
    size_t room = capacity_ - length_ - 1;
    length_ += static_cast<size_t>(written) < room ? static_cast<size_t>(written) : room;
  }

 private:
  char* text_;
  size_t capacity_;
  size_t length_ = 0;
};

// Any code not listed, such as 2, 3 or 10, gives nullptr, which formatVersionText prints as an
// unknown device.
const char* modelName(unsigned compatibility) {
  switch (compatibility) {
    case 0: case 1: case 4: case 11: return "HV31";
    case 5: return "HV37";
    case 6: case 12: return "HV41";
    case 7: return "HV23";
    case 8: return "HV27";
    case 9: return "HV19";
    default: return nullptr;
  }
}

// "a.b", then ".c" and ".d" for the numbers that are present.
void appendVersion(TextBuilder& text, const uint8_t* version) {
  text.append("%d.%d", ridgel::loadU16LE(version), ridgel::loadU16LE(version + 2));
  for (int i = 2; i < 4; ++i) {
    uint16_t number = ridgel::loadU16LE(version + 2 * i);
    if (number != kHlvVersionMissing) text.append(".%d", number);
  }
}

}  // namespace

void formatVersionText(const uint8_t* deviceInfo, const uint8_t* versionInfo, char* text,
                       size_t capacity) {
  TextBuilder builder(text, capacity);
  unsigned compatibility = deviceInfo[kHlvDeviceInfoCompatibility];
  const char* model = modelName(compatibility);
  if (model != nullptr) {
    builder.append("%u:%s", compatibility, model);
  } else {
    builder.append("%u: -UNKNOWN Device-", compatibility);
  }

  const uint8_t* scanApi = versionInfo + kHlvVersionScanApi;
  // The ScanAPI version always prints all four numbers, with no check for missing ones.
  builder.append(",ScanAPI: %d.%d.%d.%d\r\n", ridgel::loadU16LE(scanApi), ridgel::loadU16LE(scanApi + 2),
                 ridgel::loadU16LE(scanApi + 4), ridgel::loadU16LE(scanApi + 6));
  builder.append("Firmware: ");
  appendVersion(builder, versionInfo + kHlvVersionFirmware);
  builder.append(", Hardware: ");
  appendVersion(builder, versionInfo + kHlvVersionHardware);
}
