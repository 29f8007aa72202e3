// A new file beside the old one, renamed over it.
#include "synthetic/own_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

#include "common/file_writer.h"

namespace ridgel::synth {

namespace {

bool refuse(std::string* error, const std::string& path, int code) {
  *error = "cannot write " + path + ": " + std::generic_category().message(code);
  return false;
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool writeOwnFile(const std::string& path, const std::uint8_t* data, std::size_t size, std::string* error) {
  static std::atomic<unsigned> counter{0};
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  struct stat earlier;
  const bool replacing = ::lstat(path.c_str(), &earlier) == 0 && S_ISREG(earlier.st_mode);
  // What the user's shell would refuse to write is refused, and left as it is.
  if (replacing && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return refuse(error, path, errno);
  tools::RemovedOnSignal pending;
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = (slash == std::string::npos ? "" : folder) + "." + name + "." + std::to_string(::getpid()) + "-" +
                std::to_string(counter.fetch_add(1)) + ".tmp";
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, replacing ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST) return refuse(error, path, errno);
  }
  if (fd < 0) return refuse(error, path, EEXIST);
  pending.arm(temporary);
  if (replacing) {
    // The earlier file's owner and group where the user may give them
    // (root, or a group of the user's); its permissions in any case.
    struct stat made;
    if (::fstat(fd, &made) == 0 && (made.st_uid != earlier.st_uid || made.st_gid != earlier.st_gid) &&
        ::fchown(fd, earlier.st_uid, earlier.st_gid) != 0) {
      (void)::fchown(fd, static_cast<uid_t>(-1), earlier.st_gid);
    }
    (void)::fchmod(fd, earlier.st_mode & 0777);
  }
  bool written = writeAll(fd, data, size);
  int reason = errno;
  if (::close(fd) != 0 && written) {
    written = false;
    reason = errno;
  }
  if (written && ::rename(temporary.c_str(), path.c_str()) == 0) {
    pending.release();
    return true;
  }
  if (written) reason = errno;
  ::unlink(temporary.c_str());
  return refuse(error, path, reason);
}

}  // namespace ridgel::synth
