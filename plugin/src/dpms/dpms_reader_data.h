// The DPMS readers' device data tables and reader key. The values live in
// dpms_reader_data.cpp; the shipped ones are placeholders, to be replaced
// with the readers' own (see the README).
#pragma once

#include <cstdint>

namespace dpms {

constexpr int kTableABytes = 1904;  // models 2 to 6
constexpr int kTableBBytes = 1536;  // model 1
constexpr int kReaderKeyBytes = 16;

extern const uint8_t kDataTableA[kTableABytes];
extern const uint8_t kDataTableB[kTableBBytes];
// The key used when the setting below is absent or malformed.
extern const uint8_t kDefaultReaderKey[kReaderKeyBytes];

// Environment variable that sets the reader key: 32 hexadecimal digits.
constexpr const char* kReaderKeySetting = "RIDGEL_DPMS_READER_KEY";

// The reader key answering the start-up challenge: the setting when it holds
// a valid key, else the default of the data file. Never logged or shown; the
// caller wipes it after use.
void readerKey(uint8_t key[kReaderKeyBytes]);

}  // namespace dpms
