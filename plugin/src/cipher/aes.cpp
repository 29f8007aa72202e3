// Rijndael: table build and check, key schedules, block rounds and modes.
// A word holds the four bytes of one state column, byte 0 (row 0) in its
// low 8 bits.
#include "cipher/aes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Fatal check for programming errors: reports and ends the process.
[[noreturn]] void failAssertion(const char* expression, const char* function) {
  std::fprintf(stderr, "src/AES: %s: Assertion `%s' failed.\n", function, expression);
  std::abort();
}

// The text is passed apart from the condition so the report shows the expression as written; the
// do/while(0) wrapper makes the macro a single statement, so it works after an unbraced if.
#define AES_REQUIRE(condition, text) \
  do {                               \
    if (!(condition)) failAssertion(text, __PRETTY_FUNCTION__); \
  } while (0)

// KeyExpansion reads RCon[i / Nk] with i below Nb * (Nr + 1); the largest index is 119 / 4 = 29
// (8-word block, 4-word key), so 60 slots leave room.
constexpr int kRoundConstants = 60;

struct Tables {
  uint8_t gf2_8_inv[256];
  uint8_t byte_sub[256];
  uint8_t inv_byte_sub[256];
  uint32_t RCon[kRoundConstants];
  uint32_t T[4][256];
  uint32_t T4[4][256];  // byte_sub in byte 0, then shifted by 8, 16, 24 bits
  uint32_t I[4][256];
  uint32_t I4[4][256];
};

Tables tables;
std::once_flag tablesOnce;

// Shift-and-add multiplication in GF(2^8): for each set bit of b the current a is XORed in, and a
// is doubled, XORing 0x1B when its top bit falls out. Example: 0x80 * 2 shifts to 0x00 with a
// carry, giving 0x1B.
uint8_t GF2_8_mult(uint8_t a, uint8_t b) {
  uint8_t product = 0;
  while (b != 0) {
    if ((b & 1) != 0) product ^= a;
    const bool carry = (a & 0x80) != 0;
    a = static_cast<uint8_t>(a << 1);
    if (carry) a ^= 0x1B;  // reduction by x^8 + x^4 + x^3 + x + 1
    b >>= 1;
  }
  return product;
}

uint32_t packWord(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  return static_cast<uint32_t>(b0) | (static_cast<uint32_t>(b1) << 8) |
         (static_cast<uint32_t>(b2) << 16) | (static_cast<uint32_t>(b3) << 24);
}

uint32_t loadWord(const uint8_t* p) { return packWord(p[0], p[1], p[2], p[3]); }

void storeWord(uint32_t w, uint8_t* p) {
  p[0] = static_cast<uint8_t>(w);
  p[1] = static_cast<uint8_t>(w >> 8);
  p[2] = static_cast<uint8_t>(w >> 16);
  p[3] = static_cast<uint8_t>(w >> 24);
}

uint8_t byteOf(uint32_t w, int row) { return static_cast<uint8_t>(w >> (8 * row)); }

// Stores value at *slot when creating, else compares; false on a mismatch.
template <typename T>
bool setOrCheck(bool create, T* slot, T value) {
  if (create) {
    *slot = value;
    return true;
  }
  return *slot == value;
}

bool CheckInverses(bool create) {
  // These known products end the process on a broken multiply before any table is filled, since
  // every later table is derived from it.
  AES_REQUIRE(GF2_8_mult(0x57, 0x13) == 0xFE, "GF2_8_mult(0x57,0x13) == 0xFE");
  AES_REQUIRE(GF2_8_mult(0x01, 0x01) == 0x01, "GF2_8_mult(0x01,0x01) == 0x01");
  AES_REQUIRE(GF2_8_mult(0xFF, 0x55) == 0xF8, "GF2_8_mult(0xFF,0x55) == 0xF8");
  // 0 has no multiplicative inverse, so its slot holds 0; through the affine step this makes
  // byte_sub[0] come out as 0x63.
  bool ok = setOrCheck<uint8_t>(create, &tables.gf2_8_inv[0], 0);
  for (int i = 1; i < 256; ++i) {
    int j = 1;
    while (j < 256 && GF2_8_mult(static_cast<uint8_t>(i), static_cast<uint8_t>(j)) != 1) ++j;
    if (j == 256) return false;
    // setOrCheck is evaluated before && ok, so every slot is still written or compared after an
    // earlier mismatch.
    ok = setOrCheck(create, &tables.gf2_8_inv[i], static_cast<uint8_t>(j)) && ok;
  }
  return ok;
}

// Affine step: bit k of s is the parity of bits k, k+4, k+5, k+6 and k+7 (mod 8) of the inverse,
// and then 0x63 is XORed in. It reads gf2_8_inv, so CheckInverses must run first. Example: x = 0
// has inverse 0, every parity is 0, and the result is 0x63.
bool buildByteSub(bool create) {
  bool ok = true;
  for (int x = 0; x < 256; ++x) {
    const uint8_t b = tables.gf2_8_inv[x];
    uint8_t s = 0;
    for (int k = 0; k < 8; ++k) {
      const uint8_t taps = static_cast<uint8_t>(
          ((b >> k) & 1) | (((b >> ((k + 4) % 8)) & 1) << 1) | (((b >> ((k + 5) % 8)) & 1) << 2) |
          (((b >> ((k + 6) % 8)) & 1) << 3) | (((b >> ((k + 7) % 8)) & 1) << 4));
      s = static_cast<uint8_t>(s | (AES::parity8(taps) << k));
    }
    ok = setOrCheck(create, &tables.byte_sub[x], static_cast<uint8_t>(s ^ 0x63)) && ok;
  }
  return ok;
}

// Each output y records the input x that produced it. A repeated y means byte_sub is not a
// bijection, and the function returns false before storing anything.
bool buildInverseByteSub(bool create) {
  uint8_t inverse[256] = {};
  bool seen[256] = {};
  for (int x = 0; x < 256; ++x) {
    const uint8_t y = tables.byte_sub[x];
    if (seen[y]) return false;  // not a permutation
    seen[y] = true;
    inverse[y] = static_cast<uint8_t>(x);
  }
  bool ok = true;
  for (int y = 0; y < 256; ++y) ok = setOrCheck(create, &tables.inv_byte_sub[y], inverse[y]) && ok;
  return ok;
}

bool buildRoundTables(bool create) {
  bool ok = true;
  for (int x = 0; x < 256; ++x) {
    const uint8_t s = tables.byte_sub[x];
    const uint32_t t0 = packWord(GF2_8_mult(s, 2), s, s, GF2_8_mult(s, 3));
    const uint8_t t = tables.inv_byte_sub[x];
    const uint32_t i0 = packWord(GF2_8_mult(t, 0x0E), GF2_8_mult(t, 0x09), GF2_8_mult(t, 0x0D),
                                 GF2_8_mult(t, 0x0B));
    for (int r = 0; r < 4; ++r) {
      ok = setOrCheck(create, &tables.T[r][x], AES::rotl32(t0, 8 * r)) && ok;
      ok = setOrCheck(create, &tables.I[r][x], AES::rotl32(i0, 8 * r)) && ok;
      ok = setOrCheck(create, &tables.T4[r][x], static_cast<uint32_t>(s) << (8 * r)) && ok;
      ok = setOrCheck(create, &tables.I4[r][x], static_cast<uint32_t>(t) << (8 * r)) && ok;
    }
  }
  return ok;
}

void dumpBytes(FILE* file, const char* name, const uint8_t* values, int count) {
  std::fprintf(file, "%s\n", name);
  for (int i = 0; i < count; ++i) {
    std::fprintf(file, "0x%02x,", values[i]);
    if (i % 16 == 15) std::fputc('\n', file);
  }
  std::fputs("\n\n", file);
}

void dumpWords(FILE* file, const char* name, const uint32_t* values, int count) {
  std::fprintf(file, "%s\n", name);
  for (int i = 0; i < count; ++i) {
    std::fprintf(file, "0x%08x,", values[i]);
    if (i % 8 == 7) std::fputc('\n', file);
  }
  std::fputs("\n\n", file);
}

void dumpTables() {
  FILE* file = std::fopen("Tables.dat", "w");
  if (file == nullptr) return;
  dumpBytes(file, "gf2_8_inv", tables.gf2_8_inv, 256);
  dumpBytes(file, "byte_sub", tables.byte_sub, 256);
  dumpBytes(file, "inv_byte_sub", tables.inv_byte_sub, 256);
  dumpWords(file, "RCon", tables.RCon, kRoundConstants);
  const char* const tNames[] = {"T0", "T1", "T2", "T3"};
  for (int r = 0; r < 4; ++r) dumpWords(file, tNames[r], tables.T[r], 256);
  // Only row 0 of T4 and I4 is written; the other rows hold the same bytes shifted.
  dumpWords(file, "T4", tables.T4[0], 256);
  const char* const iNames[] = {"I0", "I1", "I2", "I3"};
  for (int r = 0; r < 4; ++r) dumpWords(file, iNames[r], tables.I[r], 256);
  dumpWords(file, "I4", tables.I4[0], 256);
  std::fclose(file);
}

// ShiftRows offsets of rows 1, 2, 3 by block length.
template <int NB>
struct Shifts {
  static constexpr int c1 = 1;
  static constexpr int c2 = NB == 8 ? 3 : 2;
  static constexpr int c3 = NB == 8 ? 4 : 3;
};

// One block through the rounds: the round tables (T or I) for all rounds
// but the last, the substitution tables (T4 or I4) for the last. The
// inverse cipher shifts its rows the other way.
template <int NB, bool Inverse>
void cipherBlock(const uint32_t (*round)[256], const uint32_t (*last)[256], const uint32_t* rk,
                 int rounds, const uint8_t* in, uint8_t* out) {
  using S = Shifts<NB>;
  // The inverse cipher shifts right by the same amounts, which is a left shift by NB - c; for NB =
  // 4 the offsets 1, 2, 3 become 3, 2, 1.
  constexpr int c1 = Inverse ? NB - S::c1 : S::c1;
  constexpr int c2 = Inverse ? NB - S::c2 : S::c2;
  constexpr int c3 = Inverse ? NB - S::c3 : S::c3;
  uint32_t a[NB];
  uint32_t b[NB];
  // The initial AddRoundKey reads the whole input into a before anything is written, which lets in
  // and out be the same buffer.
  for (int j = 0; j < NB; ++j) a[j] = loadWord(in + 4 * j) ^ rk[j];
  // Rounds 1 to rounds - 1: output column j XORs four table entries, row r's taken from column (j
  // + c_r) % NB, which does ShiftRows, substitution and mixing at once, then adds that round's
  // key.
  for (int r = 1; r < rounds; ++r) {
    rk += NB;
    for (int j = 0; j < NB; ++j) {
      b[j] = round[0][byteOf(a[j], 0)] ^ round[1][byteOf(a[(j + c1) % NB], 1)] ^
             round[2][byteOf(a[(j + c2) % NB], 2)] ^ round[3][byteOf(a[(j + c3) % NB], 3)] ^
             rk[j];
    }
    // b is filled completely before being copied back, because each new column reads three other
    // old columns.
    std::memcpy(a, b, sizeof a);
  }
  // The last round uses T4/I4, which substitute and place each byte without mixing, since the
  // final round has no MixColumns.
  rk += NB;
  for (int j = 0; j < NB; ++j) {
    const uint32_t w = last[0][byteOf(a[j], 0)] ^ last[1][byteOf(a[(j + c1) % NB], 1)] ^
                       last[2][byteOf(a[(j + c2) % NB], 2)] ^
                       last[3][byteOf(a[(j + c3) % NB], 3)] ^ rk[j];
    storeWord(w, out + 4 * j);
  }
}

template <int NB>
void encryptBlock(const uint32_t* rk, int rounds, const uint8_t* in, uint8_t* out) {
  cipherBlock<NB, false>(tables.T, tables.T4, rk, rounds, in, out);
}

template <int NB>
void decryptBlock(const uint32_t* rk, int rounds, const uint8_t* in, uint8_t* out) {
  cipherBlock<NB, true>(tables.I, tables.I4, rk, rounds, in, out);
}

// InvMixColumns of one word, through the tables: I_r[byte_sub[b]] is the
// inverse mixing of b alone.
uint32_t invMixColumn(uint32_t w) {
  return tables.I[0][tables.byte_sub[byteOf(w, 0)]] ^ tables.I[1][tables.byte_sub[byteOf(w, 1)]] ^
         tables.I[2][tables.byte_sub[byteOf(w, 2)]] ^ tables.I[3][tables.byte_sub[byteOf(w, 3)]];
}

int roundsFor(int blockWords, int keyWords) {
  const int longer = blockWords > keyWords ? blockWords : keyWords;
  return longer + 6;  // 10, 12 or 14
}

bool validBits(int bits) { return bits == 128 || bits == 192 || bits == 256; }

}  // namespace

AES::AES() {
  // call_once makes concurrent first constructions wait until a single build finishes, so no
  // object reads half-built tables.
  std::call_once(tablesOnce, [] {
    if (!BuildTables(true, false)) throw "Tables failed to initialize";
  });
}

uint32_t AES::rotl32(uint32_t word, int bits) {
  // Masking keeps the count in 0..31, and the zero case avoids a shift by 32, which C++ leaves
  // undefined.
  bits &= 31;
  return bits == 0 ? word : (word << bits) | (word >> (32 - bits));
}

uint32_t AES::rotr32(uint32_t word, int bits) {
  bits &= 31;
  return bits == 0 ? word : (word >> bits) | (word << (32 - bits));
}

uint8_t AES::parity8(uint8_t byte) {
  // Folding the byte onto itself leaves bit 0 as the XOR of all eight bits. Example: 0x07 becomes
  // 0x07, then 0x06, then 0x05, giving parity 1.
  byte ^= static_cast<uint8_t>(byte >> 4);
  byte ^= static_cast<uint8_t>(byte >> 2);
  byte ^= static_cast<uint8_t>(byte >> 1);
  return byte & 1;
}

uint32_t AES::SubWord(uint32_t word) {
  return packWord(tables.byte_sub[byteOf(word, 0)], tables.byte_sub[byteOf(word, 1)],
                  tables.byte_sub[byteOf(word, 2)], tables.byte_sub[byteOf(word, 3)]);
}

bool AES::buildRoundConstants(bool create) {
  // RCon[i] holds x^(i-1) in its low byte, which is row 0 of the word, so it reaches the first
  // byte of the key word. Doubling 0x80 reduces to 0x1B, so RCon[8] = 0x80 and RCon[9] = 0x1B.
  bool ok = setOrCheck<uint32_t>(create, &tables.RCon[0], 0);
  uint8_t power = 1;
  for (int i = 1; i < kRoundConstants - 1; ++i) {
    ok = setOrCheck<uint32_t>(create, &tables.RCon[i], power) && ok;
    power = GF2_8_mult(power, 2);
  }
  return setOrCheck<uint32_t>(create, &tables.RCon[kRoundConstants - 1], 0) && ok;
}

bool AES::BuildTables(bool create, bool dump) {
  // Each step reads the tables the step before wrote. ok is combined after each call, so every
  // step still runs when an earlier one fails.
  bool ok = CheckInverses(create);
  ok = buildByteSub(create) && ok;
  ok = buildInverseByteSub(create) && ok;
  ok = buildRoundConstants(create) && ok;
  ok = buildRoundTables(create) && ok;
  if (dump) dumpTables();
  return ok;
}

void AES::printBytes(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    std::fprintf(stderr, "%02x ", bytes[i]);
    if (i % 16 == 15) std::fputc('\n', stderr);
  }
}

void AES::Configure(int keyBits, int blockBits) {
  if (!validBits(keyBits) || !validBits(blockBits)) {
    Nb = Nk = Nr = 0;
    return;
  }
  Nk = keyBits / 32;
  Nb = blockBits / 32;
  Nr = roundsFor(Nb, Nk);
}

void AES::KeyExpansion(const uint8_t* key) {
  AES_REQUIRE(Nk > 0, "Nk > 0");
  // The schedule has one Nb-word round key per round plus the initial one: 4 * 11 = 44 words for
  // AES-128 and at most 8 * 15 = 120, the array size.
  const int total = Nb * (Nr + 1);
  for (int i = 0; i < Nk; ++i) roundKeys_[i] = loadWord(key + 4 * i);
  for (int i = Nk; i < total; ++i) {
    uint32_t temp = roundKeys_[i - 1];
    // With byte 0 in the low bits, rotating the integer right by 8 turns bytes (a0, a1, a2, a3)
    // into (a1, a2, a3, a0). RCon's low byte then lands on the new byte 0.
    if (i % Nk == 0) {
      temp = SubWord(rotr32(temp, 8)) ^ tables.RCon[i / Nk];  // RotWord on memory order
    } else if (Nk > 6 && i % Nk == 4) {
      temp = SubWord(temp);
    }
    roundKeys_[i] = roundKeys_[i - Nk] ^ temp;
  }
}

void AES::PrepareEncryption(const uint8_t* key) { KeyExpansion(key); }

void AES::PrepareDecryption(const uint8_t* key) {
  KeyExpansion(key);
  for (int i = Nb; i < Nb * Nr; ++i) roundKeys_[i] = invMixColumn(roundKeys_[i]);
  // The round keys are then reversed as Nb-word groups, so decryptBlock walks them from the start
  // just as encryption does; for an even Nr the middle group stays in place.
  for (int low = 0, high = Nr; low < high; ++low, --high) {
    for (int j = 0; j < Nb; ++j) {
      const uint32_t t = roundKeys_[low * Nb + j];
      roundKeys_[low * Nb + j] = roundKeys_[high * Nb + j];
      roundKeys_[high * Nb + j] = t;
    }
  }
}

void AES::EncryptOneBlock(const uint8_t* in, uint8_t* out) const {
  switch (Nb) {
    case 4: encryptBlock<4>(roundKeys_, Nr, in, out); break;
    case 6: encryptBlock<6>(roundKeys_, Nr, in, out); break;
    case 8: encryptBlock<8>(roundKeys_, Nr, in, out); break;
    // Configure sets Nb only to 4, 6, 8 or 0, so the default is reached only when unconfigured,
    // and the check then ends the process.
    default: AES_REQUIRE(Nb > 0, "Nb > 0");
  }
}

void AES::DecryptOneBlock(const uint8_t* in, uint8_t* out) const {
  switch (Nb) {
    case 4: decryptBlock<4>(roundKeys_, Nr, in, out); break;
    case 6: decryptBlock<6>(roundKeys_, Nr, in, out); break;
    case 8: decryptBlock<8>(roundKeys_, Nr, in, out); break;
    default: AES_REQUIRE(Nb > 0, "Nb > 0");
  }
}

void AES::Encrypt(const uint8_t* in, uint8_t* out, size_t blocks, BlockMode mode) const {
  if (blocks == 0) return;
  const size_t size = static_cast<size_t>(blockBytes());
  if (mode == ECB) {
    for (size_t b = 0; b < blocks; ++b) EncryptOneBlock(in + b * size, out + b * size);
    return;
  }
  AES_REQUIRE(mode == CBC, "!\"Unknown mode!\"");
  // chain starts as the all-zero block and is 32 bytes, the largest block size. After each block
  // it holds that ciphertext, into which the next plaintext is XORed.
  uint8_t chain[32] = {};
  for (size_t b = 0; b < blocks; ++b) {
    for (size_t i = 0; i < size; ++i) chain[i] ^= in[b * size + i];
    EncryptOneBlock(chain, out + b * size);
    std::memcpy(chain, out + b * size, size);
  }
}

void AES::Decrypt(const uint8_t* in, uint8_t* out, size_t blocks, BlockMode mode) const {
  if (blocks == 0) return;
  const size_t size = static_cast<size_t>(blockBytes());
  if (mode == ECB) {
    for (size_t b = 0; b < blocks; ++b) DecryptOneBlock(in + b * size, out + b * size);
    return;
  }
  AES_REQUIRE(mode == CBC, "!\"Unknown mode!\"");
  for (size_t b = 0; b < blocks; ++b) {
    DecryptOneBlock(in + b * size, out + b * size);
    // Block 0 would be XORed with the all-zero initial block, which leaves it unchanged.
    if (b == 0) continue;
    // This XOR reads the previous ciphertext block from in, which must still be unchanged; that is
    // why in and out must not overlap.
    for (size_t i = 0; i < size; ++i) out[b * size + i] ^= in[(b - 1) * size + i];
  }
}
