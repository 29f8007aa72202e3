// Base64 exports: encoding, decoding, the text test and buffer capacities.
#include <gtest/gtest.h>

#include <string>

#include "ridgel/ridgel.h"

namespace {

struct Coded {
  int code;
  std::string text;
};

// Fills capacity plus four bytes with '#'. On failure, the length and every byte must be
// untouched. On success, nothing may land past capacity, and the text is the first length bytes.
Coded encode(const std::string& data, unsigned int capacity) {
  std::string out(capacity + 4, '#');
  unsigned int length = capacity;
  const int code = RdEncodeBase64(data.data(), static_cast<int>(data.size()), out.data(), &length);
  if (code != RD_OK) {
    EXPECT_EQ(capacity, length) << "length changed on failure";
    EXPECT_EQ(std::string(capacity + 4, '#'), out) << "output written on failure";
    return {code, {}};
  }
  EXPECT_EQ(std::string(4, '#'), out.substr(capacity)) << "written past the capacity";
  return {code, out.substr(0, length)};
}

// Applies the same guard bytes and checks to decoding.
Coded decode(const std::string& text, unsigned int capacity) {
  std::string out(capacity + 4, '#');
  unsigned int length = capacity;
  const int code = RdDecodeBase64(text.data(), static_cast<int>(text.size()), out.data(), &length);
  if (code != RD_OK) {
    EXPECT_EQ(capacity, length) << "length changed on failure";
    EXPECT_EQ(std::string(capacity + 4, '#'), out) << "output written on failure";
    return {code, {}};
  }
  EXPECT_EQ(std::string(4, '#'), out.substr(capacity)) << "written past the capacity";
  return {code, out.substr(0, length)};
}

TEST(Base64, EncodesTable) {
  const struct {
    std::string data;
    std::string text;
  } cases[] = {
      {"", ""},
      {"abc", "YWJj"},
      {std::string(1, '\0'), "AA=="},
      {"ab", "YWI="},
      {"a", "YQ=="},
      {"\xff\xfe\xfd\xfc", "//79/A=="},
  };
  for (const auto& c : cases) {
    // A capacity of 64 is ample for every case, so only the encoding itself is tested.
    const Coded r = encode(c.data, 64);
    EXPECT_EQ(RD_OK, r.code) << c.text;
    EXPECT_EQ(c.text, r.text);
  }
}

TEST(Base64, EncodeCapacityExactAndOneShort) {
  // "abc" needs exactly four characters, so no terminator is counted. Four bytes pad to eight.
  EXPECT_EQ("YWJj", encode("abc", 4).text);
  EXPECT_EQ(RD_ERROR_BUFFER_TOO_SMALL, encode("abc", 3).code);
  EXPECT_EQ("YWJjZA==", encode("abcd", 8).text);
  EXPECT_EQ(RD_ERROR_BUFFER_TOO_SMALL, encode("abcd", 7).code);
}

TEST(Base64, DecodesTable) {
  const struct {
    std::string text;
    std::string data;
  } cases[] = {
      {"YWJj", "abc"},
      {"YWJ", "ab"},
      {"YW=j", "a"},        // stops at "="
      {"YWJj YWJj", "abc"},  // stops at a space
      {"Y", ""},             // a single leftover character gives nothing
      {std::string("YWJj\0YWJj", 9), "abc"},
      {"//79/A==", "\xff\xfe\xfd\xfc"},
      {"", ""},
  };
  // Decoding stops at the first character outside the alphabet, such as '=', a space or NUL. It
  // keeps what came before. Three characters yield two bytes, and one leftover yields none.
  for (const auto& c : cases) {
    const Coded r = decode(c.text, 64);
    EXPECT_EQ(RD_OK, r.code) << c.text;
    EXPECT_EQ(c.data, r.text) << c.text;
  }
}

TEST(Base64, DecodeCapacityExactAndOneShort) {
  // Capacity must cover the decoded bytes exactly: three bytes for "YWJj" and two for "YWJ".
  EXPECT_EQ("abc", decode("YWJj", 3).text);
  EXPECT_EQ(RD_ERROR_BUFFER_TOO_SMALL, decode("YWJj", 2).code);
  EXPECT_EQ("ab", decode("YWJ", 2).text);
  EXPECT_EQ(RD_ERROR_BUFFER_TOO_SMALL, decode("YWJ", 1).code);
}

TEST(Base64, DecodeIgnoresLocaleLettersAboveAscii) {
  // Bytes above 127 are never alphabet characters.
  EXPECT_EQ("abc", decode("YWJj\xe9YWJj", 64).text);
}

TEST(Base64, ArgumentChecks) {
  char out[8];
  unsigned int length = sizeof out;
  EXPECT_EQ(RD_ERROR_INVALID_ARGUMENT, RdEncodeBase64(nullptr, 3, out, &length));
  // Null data is accepted when its length is zero.
  EXPECT_EQ(RD_OK, RdEncodeBase64(nullptr, 0, out, &length));
  EXPECT_EQ(RD_ERROR_INVALID_ARGUMENT, RdEncodeBase64("abc", 3, nullptr, &length));
  EXPECT_EQ(RD_ERROR_INVALID_ARGUMENT, RdEncodeBase64("abc", 3, out, nullptr));
  EXPECT_EQ(RD_ERROR_INVALID_ARGUMENT, RdEncodeBase64("abc", -1, out, &length));
  // Resets length, because the successful encode above may have changed it.
  length = sizeof out;
  EXPECT_EQ(RD_ERROR_INVALID_ARGUMENT, RdDecodeBase64(nullptr, 4, out, &length));
  EXPECT_EQ(RD_ERROR_INVALID_ARGUMENT, RdDecodeBase64("YWJj", -4, out, &length));
  EXPECT_EQ(RD_ERROR_INVALID_ARGUMENT, RdDecodeBase64("YWJj", 4, out, nullptr));
}

TEST(Base64, IsBase64Text) {
  // A length that is not a multiple of four fails. '=' counts as an alphabet character, so "===="
  // passes. Empty text passes, but a null pointer or a byte above 127 fails.
  EXPECT_EQ(1, RdIsBase64Encoding("YWJj", 4));
  EXPECT_EQ(0, RdIsBase64Encoding("YWJ", 3));
  EXPECT_EQ(0, RdIsBase64Encoding("YW?j", 4));
  EXPECT_EQ(1, RdIsBase64Encoding("====", 4));
  EXPECT_EQ(1, RdIsBase64Encoding("", 0));
  EXPECT_EQ(0, RdIsBase64Encoding(nullptr, 4));
  EXPECT_EQ(0, RdIsBase64Encoding("YWJj\xe9YWJ", 8));
}

TEST(Version, WritesSixZero) {
  // minor starts at 9, so the check of 0 shows it is overwritten.
  unsigned char major = 0, minor = 9;
  EXPECT_EQ(RD_OK, RdGetRidgelVersion(&major, &minor));
  EXPECT_EQ(6, major);
  EXPECT_EQ(0, minor);
  EXPECT_EQ(RD_ERROR_INVALID_ARGUMENT, RdGetRidgelVersion(nullptr, &minor));
  EXPECT_EQ(RD_ERROR_INVALID_ARGUMENT, RdGetRidgelVersion(&major, nullptr));
}

}  // namespace
