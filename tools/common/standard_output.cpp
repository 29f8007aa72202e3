// Checking the standard output's writes and close at exit.
#include "common/standard_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "common/command_line.h"

namespace ridgel::tools {

namespace {

const char* toolName = "";
bool checking = false;
bool closedAtStart = false;
// The errno of the first write to the standard output that failed; 0 while none has.
int firstWriteError = 0;

// Writes what the stdout stream hands over to the standard output,
// keeping the reason of the first failure, which the stream itself forgets.
ssize_t writeStandardOutput(void*, const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(STDOUT_FILENO, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (firstWriteError == 0) firstWriteError = errno;
      return done > 0 ? static_cast<ssize_t>(done) : -1;
    }
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(size);
}

// Puts a stream that keeps the reason of a failed write in stdout's place,
// buffered as stdout is: by line on a terminal, in blocks otherwise.
void recordWriteErrors() {
  cookie_io_functions_t functions = {};
  functions.write = writeStandardOutput;
  std::FILE* stream = fopencookie(nullptr, "w", functions);
  if (stream == nullptr) return;  // stdout as it is: a failure is still reported, maybe without its reason
  std::setvbuf(stream, nullptr, isatty(STDOUT_FILENO) == 1 ? _IOLBF : _IOFBF, BUFSIZ);
  std::fflush(stdout);
  stdout = stream;
}

void finishStandardOutput() {
  bool lost = false;
  int reason = 0;
  errno = 0;
  if (std::fflush(stdout) != 0) {
    lost = true;
    reason = errno;
  }
  if (std::ferror(stdout) != 0) lost = true;  // an earlier flush failed
  if (!std::cout.flush().good()) lost = true;
  if (firstWriteError != 0) reason = firstWriteError;
  // Closing the descriptor (not the FILE, which the C++ streams still
  // reach) reports a failure the file system gives only at close.
  errno = 0;
  if (close(STDOUT_FILENO) != 0 && !lost) {
    lost = true;
    reason = errno;
  }
  if (!lost) return;
  if (closedAtStart) reason = EBADF;
  std::fprintf(stderr, "%s: cannot write the standard output%s%s\n", toolName, reason != 0 ? ": " : "",
               reason != 0 ? std::strerror(reason) : "");
  std::_Exit(kExitFailed);
}

}  // namespace

void checkStandardOutputAtExit(const char* name) {
  toolName = name;
  if (checking) return;
  checking = true;
  if (fcntl(STDOUT_FILENO, F_GETFD) < 0 && errno == EBADF) {
    closedAtStart = true;
    // Opened for reading only, so every write to it fails.
    const int fd = open("/dev/null", O_RDONLY);
    if (fd >= 0 && fd != STDOUT_FILENO) {
      dup2(fd, STDOUT_FILENO);
      close(fd);
    }
  }
  recordWriteErrors();
  std::atexit(finishStandardOutput);
}

}  // namespace ridgel::tools
