// AES: the Rijndael block cipher with key and block sizes of 128, 192 or 256
// bits (with a 128-bit block it is AES as FIPS-197 defines it). Single
// blocks through lookup tables, and ECB or CBC (all-zero initial block) over
// runs of blocks.
//
// The lookup tables are computed, not stored: the first object built in the
// process builds and checks them once (under a once-only guard); afterwards
// they are only read. An object is used by one thread at a time; objects on
// different threads are independent.
#pragma once

#include <cstddef>
#include <cstdint>

class AES {
 public:
  enum BlockMode { ECB = 0, CBC = 1 };

  static constexpr int kMaxRoundKeyWords = 120;  // 8 words x 15 round keys

  // Builds the process-wide tables on first use; throws the text
  // "Tables failed to initialize" (a const char*) when they cannot be built,
  // and the next construction tries again.
  AES();

  // key and block sizes in bits, each 128, 192 or 256; anything else leaves
  // Nb, Nk and Nr at 0.
  void Configure(int keyBits, int blockBits);
  // The key schedule from Nk * 4 key bytes. A key length of 0 is a
  // programming error and ends the process.
  void KeyExpansion(const uint8_t* key);
  void PrepareEncryption(const uint8_t* key);
  // Key schedule for the equivalent inverse cipher.
  void PrepareDecryption(const uint8_t* key);

  // One block of Nb * 4 bytes; in and out may be the same buffer.
  void EncryptOneBlock(const uint8_t* in, uint8_t* out) const;
  void DecryptOneBlock(const uint8_t* in, uint8_t* out) const;

  // blocks blocks of Nb * 4 bytes. CBC chains from an all-zero block.
  // Decrypt needs in and out not to overlap. An unknown mode ends the process.
  void Encrypt(const uint8_t* in, uint8_t* out, size_t blocks, BlockMode mode) const;
  void Decrypt(const uint8_t* in, uint8_t* out, size_t blocks, BlockMode mode) const;

  // create: computes and stores every table. Otherwise recomputes each and
  // compares it with the stored one. dump: also writes them to "Tables.dat"
  // in the current folder (a file that cannot be written is skipped). True
  // when every table was built, or matched.
  static bool BuildTables(bool create, bool dump);

  int blockWords() const { return Nb; }
  int keyWords() const { return Nk; }
  int rounds() const { return Nr; }
  int blockBytes() const { return Nb * 4; }

  // Helpers of the table build, also usable on their own.
  static uint32_t rotl32(uint32_t word, int bits);
  static uint32_t rotr32(uint32_t word, int bits);
  static uint8_t parity8(uint8_t byte);
  static uint32_t SubWord(uint32_t word);
  // Fills the round constant table alone; true when done (or matching).
  static bool buildRoundConstants(bool create);
  // Bytes to standard error as hexadecimal, 16 per line.
  static void printBytes(const uint8_t* bytes, size_t count);

 private:
  int Nb = 0;
  int Nk = 0;
  int Nr = 0;
  uint32_t roundKeys_[kMaxRoundKeyWords] = {};
};
