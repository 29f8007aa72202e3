// ErrorLog: appends error reports to "<base>_<seconds since the epoch>.txt",
// starting a new file (named with the new time) once the current one has
// grown past 5 MiB. A log whose file cannot be opened writes nothing. Not
// thread-safe: one log per thread, or a lock around it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>

class ErrorLog {
 public:
  static constexpr int kNameCapacity = 30;  // base name and its NUL
  static constexpr int64_t kRotateAfterBytes = 5242880;
  using Clock = std::time_t (*)();

  // Keeps at most 29 characters of baseName and opens the first file. The
  // clock names files and dates entries (the system time by default).
  explicit ErrorLog(const char* baseName, Clock clock = nullptr);
  ~ErrorLog();
  ErrorLog(const ErrorLog&) = delete;
  ErrorLog& operator=(const ErrorLog&) = delete;

  // Opens a file named with the current time, unless one is open.
  void openLog();
  // Appends one entry (time, line, source file, code, description, each on
  // its own line, then an empty line) and flushes. 0 without a file;
  // otherwise fflush's result.
  int write(int line, const char* sourceFile, int code, const char* description);
  void close();

  const char* baseName() const { return name_; }
  bool isOpen() const { return open_; }
  bool hasFile() const { return file_ != nullptr; }

 private:
  std::time_t now() const;

  std::FILE* file_ = nullptr;
  char name_[kNameCapacity] = {};
  bool open_ = false;
  Clock clock_;
};
