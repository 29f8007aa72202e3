// The rolling error log: entry layout, rotation past 5 MiB, a file that
// cannot be opened, the base name's limit.
#include "error_log/error_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

// The log reads the time through fakeClock, so each test chooses the time stamped in entries and
// in file names. SetUp resets it to 1234567.
std::time_t fakeNow = 1234567;
std::time_t fakeClock() { return fakeNow; }

class ErrorLogTest : public ::testing::Test {
 protected:
  // Each test gets a fresh directory from mkdtemp, and base_ is the log base name inside it.
  // TearDown removes the directory together with every file the log wrote.
  void SetUp() override {
    char pattern[] = "/tmp/rdlogXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    base_ = dir_ + "/cap";
    fakeNow = 1234567;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  // File names are the base, an underscore, the opening time in seconds and .txt. For example,
  // time 1234567 gives <dir>/cap_1234567.txt.
  std::string fileAt(std::time_t time) const {
    return base_ + "_" + std::to_string(static_cast<int64_t>(time)) + ".txt";
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  static bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }
  // ctime_r fills 26 bytes: 24 characters, a newline and a terminator. Because of that newline,
  // the Time line needs no added newline. The result is the exact text the log should write,
  // ending with a blank line.
  static std::string entry(std::time_t time, int line, const std::string& file, int code,
                           const std::string& description) {
    char text[26];
    ctime_r(&time, text);
    return std::string("Time: ") + text + "Line number: " + std::to_string(line) +
           "\nFile name: " + file + "\nCode: " + std::to_string(code) +
           "\nDescription: " + description + "\n\n";
  }
  // Writes one entry whose description pads the file to exactly size bytes.
  static void fillTo(ErrorLog* log, int64_t size) {
    // An entry with an empty description gives the fixed overhead at the current time. A
    // description of size minus that many x's then brings the file to exactly size bytes. size
    // must be at least that overhead.
    const std::string empty = entry(fakeNow, 1, "f", 2, "");
    log->write(1, "f", 2, std::string(static_cast<size_t>(size) - empty.size(), 'x').c_str());
  }
  std::string dir_;
  std::string base_;
};

TEST_F(ErrorLogTest, EachEntryIsSixLinesInAFileNamedWithTheOpeningTime) {
  ErrorLog log(base_.c_str(), &fakeClock);
  ASSERT_TRUE(log.isOpen());
  // The entry is stamped with the time of the write (1234570), while the file name keeps the
  // opening time (1234567).
  fakeNow = 1234570;
  EXPECT_EQ(log.write(42, "capture.cpp", -5, "short transfer"), 0);
  const std::string text = read(fileAt(1234567));
  EXPECT_EQ(text, entry(1234570, 42, "capture.cpp", -5, "short transfer"));
  int lines = 0;
  // The six newlines end the ctime line, the line number, the file name, the code, the description
  // and the blank separator line.
  for (char c : text) lines += c == '\n';
  EXPECT_EQ(lines, 6);
  log.write(43, "b.cpp", 1, "again");
  EXPECT_EQ(read(fileAt(1234567)), text + entry(1234570, 43, "b.cpp", 1, "again"));
}

TEST_F(ErrorLogTest, ANewFileStartsOnlyOnceTheFileIsPastFiveMebibytes) {
  // These two sizes test the boundary. A file of exactly kRotateAfterBytes keeps growing. One byte
  // more makes the next write start a file named for the new time, 2000.
  for (int64_t size : {ErrorLog::kRotateAfterBytes, ErrorLog::kRotateAfterBytes + 1}) {
    SCOPED_TRACE(size);
    fakeNow = 1000;
    ErrorLog log(base_.c_str(), &fakeClock);
    fillTo(&log, size);
    ASSERT_EQ(read(fileAt(1000)).size(), static_cast<size_t>(size));
    fakeNow = 2000;
    log.write(7, "g", 3, "next");
    const bool rotated = size > ErrorLog::kRotateAfterBytes;
    EXPECT_EQ(exists(fileAt(2000)), rotated);
    EXPECT_EQ(read(fileAt(1000)).size(),
              static_cast<size_t>(size) + (rotated ? 0 : entry(2000, 7, "g", 3, "next").size()));
    if (rotated) {
      EXPECT_EQ(read(fileAt(2000)), entry(2000, 7, "g", 3, "next"));
    }
    // Each pass closes its log and deletes both possible files, so the second pass starts from an
    // empty directory and the same file names.
    log.close();
    std::remove(fileAt(1000).c_str());
    std::remove(fileAt(2000).c_str());
  }
}

TEST_F(ErrorLogTest, UnopenableFileWritesNothing) {
  const std::string missing = dir_ + "/no/such";
  ErrorLog log(missing.c_str(), &fakeClock);
  // When the file cannot be created, the log still reports itself open but with no file. write
  // returns 0 and writes nothing, and only close clears isOpen.
  EXPECT_TRUE(log.isOpen());
  EXPECT_FALSE(log.hasFile());
  EXPECT_EQ(log.write(1, "a", 2, "b"), 0);
  log.close();
  EXPECT_FALSE(log.isOpen());
}

TEST_F(ErrorLogTest, LongBaseNameIsCutAt29Characters) {
  const std::string longName = dir_ + "/" + std::string(40, 'n');
  ErrorLog log(longName.c_str(), &fakeClock);
  // The cut counts the whole path, directory included, not just the last name.
  EXPECT_EQ(std::string(log.baseName()), longName.substr(0, 29));
}

}  // namespace
