// Rolling error log files.
#include "error_log/error_log.h"

#include <cinttypes>
#include <cstring>

namespace {

constexpr int kCtimeBufferBytes = 26;  // ctime_r's documented minimum
// Room for the name: 29 base characters, "_", at most 20 characters of a signed 64-bit number,
// ".txt" and the NUL need 55 of these 62 bytes.
constexpr int kFileNameBytes = ErrorLog::kNameCapacity + 32;

}  // namespace

ErrorLog::ErrorLog(const char* baseName, Clock clock) : clock_(clock) {
  if (baseName != nullptr) {
    // The scan stops at 29 characters, so a longer base name is cut and index 29 is always left
    // for the NUL; a null base name leaves the name empty.
    const size_t length = strnlen(baseName, kNameCapacity - 1);
    std::memcpy(name_, baseName, length);
    name_[length] = '\0';
  }
  openLog();
}

ErrorLog::~ErrorLog() { close(); }

std::time_t ErrorLog::now() const { return clock_ != nullptr ? clock_() : std::time(nullptr); }

void ErrorLog::openLog() {
  if (open_) return;
  char fileName[kFileNameBytes];
  std::snprintf(fileName, sizeof fileName, "%s_%" PRId64 ".txt", name_,
                static_cast<int64_t>(now()));
  file_ = std::fopen(fileName, "a");
  // Set even when fopen failed, so later calls do not retry until close(); write then returns 0.
  open_ = true;
}

int ErrorLog::write(int line, const char* sourceFile, int code, const char* description) {
  if (file_ == nullptr) return 0;
  // The size is checked before the entry is written, so a file ends a little past the limit rather
  // than below it.
  if (static_cast<int64_t>(ftello(file_)) > kRotateAfterBytes) {
    close();
    openLog();
    if (file_ == nullptr) return 0;
  }
  const std::time_t time = now();
  char timeText[kCtimeBufferBytes] = {};
  // ctime_r's text ends in a newline, which the format needs before "Line number"; the fallback
  // keeps that layout.
  if (ctime_r(&time, timeText) == nullptr) std::snprintf(timeText, sizeof timeText, "?\n");
  std::fprintf(file_, "Time: %sLine number: %d\nFile name: %s\nCode: %d\nDescription: %s\n\n",
               timeText, line, sourceFile != nullptr ? sourceFile : "", code,
               description != nullptr ? description : "");
  return std::fflush(file_);
}

void ErrorLog::close() {
  // Calling close a second time, or from the destructor after close, only resets the fields.
  if (open_ && file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  open_ = false;
}
