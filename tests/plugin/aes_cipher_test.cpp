// The Rijndael cipher: the published AES vectors, the Rijndael vectors for
// 192- and 256-bit blocks, round trips, the chaining modes against OpenSSL
// and the tables' own check.
#include "cipher/aes.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Takes two hex digits per byte and drops a trailing odd digit, so "2b7e" gives {0x2b, 0x7e}.
std::vector<uint8_t> hex(const std::string& text) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    bytes.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// Byte i is i*step taken mod 256. counting(16, 0x11) is 00 11 22 ... ff, and with step 7 the value
// wraps after i = 36.
std::vector<uint8_t> counting(int count, int step) {
  std::vector<uint8_t> bytes(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(i * step);
  return bytes;
}

// A key and block size in bits, the key and plaintext bytes, and the expected ciphertext as hex
// text.
struct Vector {
  int keyBits;
  int blockBits;
  std::vector<uint8_t> key;
  std::vector<uint8_t> plain;
  std::string cipher;
};

std::vector<Vector> publishedVectors() {
  std::vector<Vector> v = {
      // The worked example and the three example vectors of FIPS-197.
      {128, 128, hex("2b7e151628aed2a6abf7158809cf4f3c"), hex("3243f6a8885a308d313198a2e0370734"),
       "3925841d02dc09fbdc118597196a0b32"},
      {128, 128, counting(16, 1), counting(16, 0x11), "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {192, 128, counting(24, 1), counting(16, 0x11), "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {256, 128, counting(32, 1), counting(16, 0x11), "8ea2b7ca516745bfeafc49904b496089"},
  };
  // Rijndael with the wider blocks: key 00 01 02 ..., plaintext 00 11 22 ...
  const struct {
    int keyBits;
    int blockBits;
    const char* cipher;
  } wide[] = {
      {128, 192, "e64018d211d8349b350f38893d7d23899fece7a9aca7c6ba"},
      {128, 256, "98c6f98ba9631b91c34f431e0887c561b6ac44c985cecd38dbc4cb30b9170d2f"},
      {192, 192, "78be2d48f76d71da6966f3a175fb71ad66b70b2076c3cf1d"},
      {192, 256, "3c386395e910345a59a7dd165dcbda604bf072f0a03a6b0055a79b734e668868"},
      {256, 192, "65d851df8d04b5cbb510935fdd1eb17b33efb8cb255ee712"},
      {256, 256, "288fa9d23d00d9dc0a39b33fa92867c6488b5e0f18a6f74c072078ec815462e6"},
  };
  // The wide vectors take keyBits/8 key bytes and blockBits/8 plaintext bytes, with steps 1 and
  // 0x11 as the comment above says.
  for (const auto& w : wide) {
    v.push_back({w.keyBits, w.blockBits, counting(w.keyBits / 8, 1), counting(w.blockBits / 8, 0x11),
                 w.cipher});
  }
  return v;
}

TEST(AesCipher, PublishedVectorsEncryptAndDecrypt) {
  for (const Vector& v : publishedVectors()) {
    SCOPED_TRACE(std::to_string(v.keyBits) + "/" + std::to_string(v.blockBits));
    AES aes;
    aes.Configure(v.keyBits, v.blockBits);
    // blockBytes must follow the configured block size, for example 24 for a 192-bit block.
    ASSERT_EQ(aes.blockBytes(), v.blockBits / 8);
    aes.PrepareEncryption(v.key.data());
    std::vector<uint8_t> out(v.plain.size());
    aes.EncryptOneBlock(v.plain.data(), out.data());
    EXPECT_EQ(out, hex(v.cipher));

    // The same object is switched to decryption on the same key and must give back the plaintext.
    aes.PrepareDecryption(v.key.data());
    std::vector<uint8_t> back(v.plain.size());
    aes.DecryptOneBlock(out.data(), back.data());
    EXPECT_EQ(back, v.plain);
  }
}

TEST(AesCipher, RoundsFollowTheLongerOfKeyAndBlock) {
  const int sizes[] = {128, 192, 256};
  // Rounds follow the larger of the two sizes. Block 128 with key 192 gives 12, and any 256 gives
  // 14.
  const int expected[3][3] = {{10, 12, 14}, {12, 12, 14}, {14, 14, 14}};  // [block][key]
  AES aes;
  for (int b = 0; b < 3; ++b) {
    for (int k = 0; k < 3; ++k) {
      aes.Configure(sizes[k], sizes[b]);
      EXPECT_EQ(aes.rounds(), expected[b][k]) << sizes[b] << "/" << sizes[k];
    }
  }
  // An unsupported key length zeroes block words, key words and rounds, even though the 128-bit
  // block is valid.
  aes.Configure(100, 128);
  EXPECT_EQ(aes.blockWords(), 0);
  EXPECT_EQ(aes.keyWords(), 0);
  EXPECT_EQ(aes.rounds(), 0);
}

TEST(AesCipherDeathTest, KeyScheduleWithoutKeyLengthEndsTheProcess) {
  AES aes;
  aes.Configure(100, 128);
  const uint8_t key[16] = {};
  // With no key words, the key schedule fails its assertion and the process ends. The death test
  // checks for that message.
  EXPECT_DEATH(aes.KeyExpansion(key), "Nk > 0");
}

// OpenSSL's AES-128 in ECB or CBC (zero IV, no padding).
std::vector<uint8_t> opensslEncrypt(const std::vector<uint8_t>& key,
                                    const std::vector<uint8_t>& plain, bool cbc) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  const uint8_t iv[16] = {};
  EVP_EncryptInit_ex(ctx, cbc ? EVP_aes_128_cbc() : EVP_aes_128_ecb(), nullptr, key.data(), iv);
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  // Room for one extra block. With padding off and whole blocks the final call adds nothing, so
  // the resize keeps length bytes.
  std::vector<uint8_t> out(plain.size() + 16);
  int length = 0;
  int tail = 0;
  EVP_EncryptUpdate(ctx, out.data(), &length, plain.data(), static_cast<int>(plain.size()));
  EVP_EncryptFinal_ex(ctx, out.data() + length, &tail);
  EVP_CIPHER_CTX_free(ctx);
  out.resize(static_cast<size_t>(length + tail));
  return out;
}

TEST(AesCipher, ChainingModesMatchOpenSslAndRoundTrip) {
  const std::vector<uint8_t> key = hex("000102030405060708090a0b0c0d0e0f");
  // Five 16-byte blocks, 80 bytes in all.
  const std::vector<uint8_t> plain = counting(16 * 5, 7);
  AES aes;
  aes.Configure(128, 128);
  // One encryption setup serves both modes. Decryption uses a fresh object prepared for
  // decryption.
  aes.PrepareEncryption(key.data());
  for (AES::BlockMode mode : {AES::ECB, AES::CBC}) {
    std::vector<uint8_t> out(plain.size());
    aes.Encrypt(plain.data(), out.data(), 5, mode);
    EXPECT_EQ(out, opensslEncrypt(key, plain, mode == AES::CBC)) << mode;

    AES decryptor;
    decryptor.Configure(128, 128);
    decryptor.PrepareDecryption(key.data());
    std::vector<uint8_t> back(plain.size());
    decryptor.Decrypt(out.data(), back.data(), 5, mode);
    EXPECT_EQ(back, plain) << mode;
  }
}

TEST(AesCipher, OneBlockOfCbcEqualsEcbAndNoBlocksWritesNothing) {
  const std::vector<uint8_t> key = counting(32, 3);
  const std::vector<uint8_t> plain = counting(32, 5);
  AES aes;
  aes.Configure(256, 256);
  aes.PrepareEncryption(key.data());
  std::vector<uint8_t> ecb(32);
  std::vector<uint8_t> cbc(32);
  aes.Encrypt(plain.data(), ecb.data(), 1, AES::ECB);
  // For one block, CBC with this implementation gives the same bytes as ECB.
  aes.Encrypt(plain.data(), cbc.data(), 1, AES::CBC);
  EXPECT_EQ(ecb, cbc);

  std::vector<uint8_t> untouched(32, 0xA5);
  // With zero blocks the output buffer keeps its 0xA5 filling.
  aes.Encrypt(plain.data(), untouched.data(), 0, AES::CBC);
  EXPECT_EQ(untouched, std::vector<uint8_t>(32, 0xA5));
}

TEST(AesCipher, TablesCheckThemselvesAndTheSboxStartsAsPublished) {
  AES aes;
  // The first false turns off the table dump that the next test exercises. The call returns true
  // when the tables pass their own check.
  EXPECT_TRUE(AES::BuildTables(false, false));
  // SubWord substitutes each byte through byte_sub: byte 0x01 becomes 7c and each 0x00 becomes 63.
  EXPECT_EQ(AES::SubWord(0x00000100u), 0x63637c63u);  // byte_sub[0] 63, byte_sub[1] 7c
  // 0x07 has three set bits, so the parity is 1.
  EXPECT_EQ(AES::parity8(0x07), 1);
  // Rotating by 8 moves the top byte 0x12 to the bottom: 0x34567812.
  EXPECT_EQ(AES::rotl32(0x12345678u, 8), 0x34567812u);
  EXPECT_EQ(AES::rotr32(0x12345678u, 8), 0x78123456u);
}

// Writes the tables into a fresh folder in a child process (the dump goes
// to the current folder) and checks the first table's opening.
TEST(AesCipherDeathTest, TablesDumpToTheCurrentFolder) {
  AES aes;
  // The block runs in a child process, so its chdir and files never touch the test process. It
  // exits 2 when the folder cannot be made or entered, 1 when the check or read fails, and 0
  // otherwise.
  EXPECT_EXIT(
      {
        char folder[] = "/tmp/ridgel-aes-XXXXXX";
        if (mkdtemp(folder) == nullptr || chdir(folder) != 0) std::exit(2);
        const bool verified = AES::BuildTables(false, true);
        FILE* file = std::fopen("Tables.dat", "r");
        char name[32] = {};
        char first[64] = {};
        const bool read = file != nullptr && std::fgets(name, sizeof name, file) != nullptr &&
                          std::fgets(first, sizeof first, file) != nullptr;
        if (file != nullptr) std::fclose(file);
        std::remove("Tables.dat");
        rmdir(folder);
        std::exit(verified && read && std::strcmp(name, "gf2_8_inv\n") == 0 &&
                          std::strncmp(first, "0x00,0x01,0x8d,0xf6,", 20) == 0
                      ? 0
                      : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
