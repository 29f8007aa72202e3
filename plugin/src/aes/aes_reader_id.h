// How an AES reader is named to the host: the family name, two model digits
// and at most four characters of the device number, cut at 10 characters;
// the information text is the device number.
#pragma once

#include <usb.h>

// Writes the sensor id (12 bytes of room) and the information text (50).
void describeAesReader(const char* name, const char* modelDigits, const struct usb_device* device,
                       char* id, char* info);
