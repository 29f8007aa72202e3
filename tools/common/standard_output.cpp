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
bool closedAtStart = false;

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
  if (fcntl(STDOUT_FILENO, F_GETFD) < 0 && errno == EBADF) {
    closedAtStart = true;
    // Opened for reading only, so every write to it fails.
    const int fd = open("/dev/null", O_RDONLY);
    if (fd >= 0 && fd != STDOUT_FILENO) {
      dup2(fd, STDOUT_FILENO);
      close(fd);
    }
  }
  std::atexit(finishStandardOutput);
}

}  // namespace ridgel::tools
