// The reader key setting: the environment variable when it holds 32
// hexadecimal digits, else the data file's default.
#include <cstdlib>
#include <cstring>

#include "dpms/dpms_reader_data.h"

namespace dpms {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool parseKey(const char* text, uint8_t key[kReaderKeyBytes]) {
  if (text == nullptr || std::strlen(text) != 2 * kReaderKeyBytes) return false;
  for (int i = 0; i < kReaderKeyBytes; ++i) {
    const int high = hexDigit(text[2 * i]);
    const int low = hexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    key[i] = static_cast<uint8_t>(high * 16 + low);
  }
  return true;
}

}  // namespace

void readerKey(uint8_t key[kReaderKeyBytes]) {
  if (parseKey(std::getenv(kReaderKeySetting), key)) return;
  std::memcpy(key, kDefaultReaderKey, kReaderKeyBytes);
}

}  // namespace dpms
