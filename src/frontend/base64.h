// Base64 text of bytes, RFC 4648 alphabet with "=" padding, behind the
// RdEncodeBase64 / RdDecodeBase64 / RdIsBase64Encoding exports.
// Thread-safe: no state beyond the constant alphabet.
#pragma once

#include <cstdint>

namespace ridgel {

// Encodes length bytes of data into out without a terminating NUL.
// *outLength holds the capacity on entry and the text length on success.
// Returns 0, -5 for a negative length, or -114 when the text does not fit
// (out and *outLength are then untouched).
int base64Encode(const char* data, int length, char* out, unsigned int* outLength);

// Decodes text up to the first NUL, "=" or character outside the alphabet.
// *outLength holds the capacity on entry and the byte count on success.
// Returns 0, -5 for a negative length, or -114 when the bytes do not fit
// (out and *outLength are then untouched). Never writes past the capacity.
int base64Decode(const char* text, int length, char* out, unsigned int* outLength);

// 1 when length is a multiple of 4 and every byte is a letter, digit, "+",
// "/" or "="; else 0. A non-positive multiple of 4 gives 1.
int isBase64Text(const char* text, int length);

}  // namespace ridgel
