// The text GetVersionInfo hands to Java: the device model from its
// compatibility code, then the scan library's, the firmware's and the
// hardware's versions.
#ifndef RIDGEL_VERSION_TEXT_H
#define RIDGEL_VERSION_TEXT_H

#include <stddef.h>
#include <stdint.h>

// Room for the longest text: a three-digit code with the unknown-device
// name and five-digit numbers in every version field (125 characters).
enum { kVersionTextCapacity = 160 };

// Writes the text for a device-information and a version-information record
// (both complete, see hlv_scan_api.h) into text, always NUL-terminated and
// cut at capacity.
void formatVersionText(const uint8_t* deviceInfo, const uint8_t* versionInfo, char* text,
                       size_t capacity);

#endif
