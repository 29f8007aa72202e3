// Image-file type detection: each signature, the order of the tests, short
// and failing streams, and real files on disk.
#include "features/image/image_format.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace ridgel {
namespace {

std::string bytes(std::initializer_list<int> values, std::size_t padTo = 16) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  while (s.size() < padTo) s.push_back('\x01');
  return s;
}

int detect(const std::string& content) {
  std::istringstream in(content);
  return detectImageFormat(in);
}

TEST(DetectImageFormat, RecognisesEachSignature) {
  struct Case {
    const char* name;
    std::string content;
    int expected;
  };
  std::string jp2 = bytes({0x00, 0x00, 0x00, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A});
  const Case cases[] = {
      {"WSQ", bytes({0xFF, 0xA0, 0xFF, 0xA8}), kImageWsq},
      {"BMP", bytes({'B', 'M', 0x36, 0x04}), kImageBmp},
      {"JPEG", bytes({0xFF, 0xD8, 0xFF, 0xE0}), kImageJpeg},
      {"JPEG 2000 codestream", bytes({0xFF, 0x4F, 0xFF, 0x51}), kImageJpeg2000},
      {"JP2 signature box", jp2, kImageJpeg2000},
      {"GIF", bytes({'G', 'I', 'F', '8', '9', 'a'}), kImageGif},
      {"PNG", bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}), kImagePng},
      {"TIFF little-endian", bytes({'I', 'I', 0x2A, 0x00}), kImageTiff},
      {"TIFF big-endian", bytes({'M', 'M', 0x00, 0x2A}), kImageTiff},
      {"finger image record", bytes({'F', 'I', 'R', 0x00, '0', '1', '0'}), kImageFingerRecord},
      {"PGM", bytes({'P', '5', '\n'}), kImageUnknown},
      {"near miss PNG", bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0B}), kImageUnknown},
      {"near miss record", bytes({'F', 'I', 'R', 0x01}), kImageUnknown},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, detect(c.content)) << c.name;
}

// A file too short for the test being tried fails the stream: -1, unless an
// earlier test matched with the bytes it had.
TEST(DetectImageFormat, ShortFilesFailUnlessAnEarlierTestMatched) {
  EXPECT_EQ(kImageStreamFailed, detect(""));
  EXPECT_EQ(kImageStreamFailed, detect("B"));
  EXPECT_EQ(kImageBmp, detect("BM"));
  EXPECT_EQ(kImageBmp, detect("BMx"));
  EXPECT_EQ(kImageWsq, detect("\xFF\xA0"));
  // GIF is tested after the JP2 box at offset 8, which a 6-byte file lacks.
  EXPECT_EQ(kImageStreamFailed, detect("GIF89a"));
  EXPECT_EQ(kImageGif, detect("GIF89a\x01\x01\x01\x01\x01\x01"));
  // Bytes are compared one at a time: a 9-byte file passes the JP2 box test
  // when its ninth byte differs, and fails it when that byte matches.
  EXPECT_EQ(kImageUnknown, detect("ABCDEFGHI"));
  EXPECT_EQ(kImageStreamFailed, detect("ABCDEFGH\x0D"));
}

TEST(DetectImageFormat, AFailedStreamGivesMinusOne) {
  std::istringstream in(bytes({'B', 'M'}));
  in.setstate(std::ios::failbit);
  EXPECT_EQ(kImageStreamFailed, detectImageFormat(in));
}

TEST(DetectImageFormat, ReadsFilesOnDisk) {
  char path[] = "/tmp/ridgel_format_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  struct Case {
    std::string content;
    int expected;
  };
  const Case cases[] = {
      {"", kImageStreamFailed},
      {"BM\x01", kImageBmp},
      {bytes({0x00, 0x00, 0x00, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A}), kImageJpeg2000},
      {"GIF", kImageStreamFailed},
      {bytes({'P', '5'}, 64), kImageUnknown},
  };
  for (const Case& c : cases) {
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << c.content;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.is_open());
    EXPECT_EQ(c.expected, detectImageFormat(in)) << c.content.size() << " bytes";
  }
  std::remove(path);
}

}  // namespace
}  // namespace ridgel
