// Base64 encoding and decoding for the C API.
#include "frontend/base64.h"

#include <cstring>

namespace ridgel {

namespace {

// A character's position in this string is its 6-bit value.
constexpr char kAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value 0..63 of an alphabet character, or -1. ASCII only, independent of
// the locale.
int valueOf(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

int base64Encode(const char* data, int length, char* out, unsigned int* outLength) {
  if (length < 0) return -5;
  // Each 3-byte group, rounded up, takes 4 characters; 5 bytes give 8. The sum is done in 64 bits
  // so a large length cannot overflow.
  const uint64_t encoded = (static_cast<uint64_t>(length) + 2) / 3 * 4;
  // The size is checked before any write, so out stays untouched on failure.
  if (encoded > *outLength) return -114;

  const auto* in = reinterpret_cast<const unsigned char*>(data);
  char* p = out;
  int i = 0;
  for (; i + 3 <= length; i += 3) {
    // Three bytes are packed into 24 bits, which are then split into four 6-bit indices.
    const uint32_t v = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
    *p++ = kAlphabet[(v >> 18) & 63];
    *p++ = kAlphabet[(v >> 12) & 63];
    *p++ = kAlphabet[(v >> 6) & 63];
    *p++ = kAlphabet[v & 63];
  }
  const int rest = length - i;
  if (rest > 0) {
    // The missing bytes are zero bits. One leftover byte gives two characters plus "==", and two
    // give three characters plus "=".
    uint32_t v = uint32_t{in[i]} << 16;
    if (rest == 2) v |= uint32_t{in[i + 1]} << 8;
    *p++ = kAlphabet[(v >> 18) & 63];
    *p++ = kAlphabet[(v >> 12) & 63];
    *p++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    *p++ = '=';
  }
  *outLength = static_cast<unsigned int>(encoded);
  return 0;
}

int base64Decode(const char* text, int length, char* out, unsigned int* outLength) {
  if (length < 0) return -5;
  const auto* in = reinterpret_cast<const unsigned char*>(text);

  // The text ends at its length, its first NUL, its first "=" or its first
  // character outside the alphabet.
  int count = 0;
  while (count < length && valueOf(in[count]) >= 0) ++count;

  // Full quartets give 3 bytes each. A remainder of 2 or 3 characters adds 1 or 2 bytes, and a
  // remainder of 1 adds none; for example, count 3 gives 2 bytes.
  const uint64_t decoded =
      static_cast<uint64_t>(count) / 4 * 3 + (count % 4 >= 2 ? count % 4 - 1 : 0);
  if (decoded > *outLength) return -114;

  auto* p = reinterpret_cast<unsigned char*>(out);
  uint32_t bits = 0;
  int held = 0;
  for (int i = 0; i < count; ++i) {
    // Bits shifted out of the 32-bit word are no longer needed, since only the low held+8 bits are
    // ever read.
    bits = (bits << 6) | static_cast<uint32_t>(valueOf(in[i]));
    held += 6;
    if (held >= 8) {
      held -= 8;
      *p++ = static_cast<unsigned char>((bits >> held) & 0xFF);
    }
  }
  *outLength = static_cast<unsigned int>(decoded);
  return 0;
}

int isBase64Text(const char* text, int length) {
  // This only checks the shape of the text: "=" is accepted at any position.
  if (length % 4 != 0) return 0;
  const auto* in = reinterpret_cast<const unsigned char*>(text);
  for (int i = 0; i < length; ++i) {
    if (valueOf(in[i]) < 0 && in[i] != '=') return 0;
  }
  return 1;
}

}  // namespace ridgel
