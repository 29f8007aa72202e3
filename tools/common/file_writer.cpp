// Writing a file by rename, in place or through an open descriptor, and
// removing the unfinished new file when a signal ends the tool.
#include "common/file_writer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

namespace ridgel::tools {

// The files removed when a signal ends the tool, one slot
// per file armed (one per worker thread writing, at most). The handler only
// reads the slots and calls unlink, both safe in a signal handler.
struct RemovedOnSignal::Slot {
  std::atomic<int> state{0};
  char path[PATH_MAX];
};

namespace {

enum SlotState : int { kFree = 0, kClaimed = 1, kArmed = 2 };
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots' states");
constexpr int kSlots = 64;
RemovedOnSignal::Slot slots[kSlots];

// In-place rewrites under way, and an ending signal that came meanwhile: a
// rewrite in place cannot be undone, so the signal waits for it to end.
std::atomic<int> inPlaceRewrites{0};
std::atomic<int> deferredSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler defers through these");

extern "C" void removeArmedFilesAndDie(int signalNumber) {
  deferredSignal.store(signalNumber);
  if (inPlaceRewrites.load() > 0) return;  // the last rewrite to end raises it
  for (RemovedOnSignal::Slot& slot : slots) {
    if (slot.state.load(std::memory_order_acquire) == kArmed) ::unlink(slot.path);
  }
  // Ends the tool as the signal would have: with the default action, once this handler returns.
  ::signal(signalNumber, SIG_DFL);
  ::raise(signalNumber);
}

// Installs the handler for the signals that end a tool and that it does not
// ignore (a tool started by nohup keeps ignoring SIGHUP): the user's, and
// those a write itself can bring, a file-size limit (ulimit -f) or a closed
// pipe on standard output while another thread writes a file.
void catchEndingSignals() {
  static std::once_flag once;
  std::call_once(once, [] {
    const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ, SIGPIPE};
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = removeArmedFilesAndDie;
    sigemptyset(&action.sa_mask);
    for (int s : signals) sigaddset(&action.sa_mask, s);
    for (int s : signals) {
      struct sigaction earlier;
      if (::sigaction(s, nullptr, &earlier) != 0) continue;
      if ((earlier.sa_flags & SA_SIGINFO) != 0 || earlier.sa_handler != SIG_DFL) continue;
      ::sigaction(s, &action, nullptr);
    }
  });
}

}  // namespace

void RemovedOnSignal::arm(const std::string& path) {
  release();
  if (path.size() >= PATH_MAX) return;  // no such name reaches open
  catchEndingSignals();
  for (;;) {
    for (Slot& candidate : slots) {
      int expected = kFree;
      if (candidate.state.compare_exchange_strong(expected, kClaimed, std::memory_order_acquire)) {
        std::memcpy(candidate.path, path.c_str(), path.size() + 1);
        candidate.state.store(kArmed, std::memory_order_release);
        slot_ = &candidate;
        return;
      }
    }
    std::this_thread::yield();  // more files armed at once than slots: a write ends soon
  }
}

void RemovedOnSignal::release() {
  if (slot_ != nullptr) slot_->state.store(kFree, std::memory_order_release);
  slot_ = nullptr;
}

namespace {

// "cannot VERB PATH: REASON" and false.
bool refuse(std::string* error, const char* verb, const std::string& path, int code, const char* note = "") {
  if (error != nullptr) *error = std::string("cannot ") + verb + " " + path + ": " + std::generic_category().message(code) + note;
  return false;
}

// Writes all bytes to an open descriptor; false with errno set when a write fails.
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

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string fileNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where a path whose last component is a symbolic link to nothing leads:
// the links are followed one by one (relative ones from their own folder),
// up to the system's usual limit. A path that is no link is its own end.
bool followDanglingLinks(const std::string& path, std::string* end) {
  constexpr int kMaxLinks = 40;
  std::string current = path;
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat st;
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *end = current;
      return true;
    }
    char target[PATH_MAX];
    const ssize_t n = ::readlink(current.c_str(), target, sizeof target - 1);
    if (n <= 0) return false;
    const std::string next(target, static_cast<std::size_t>(n));
    current = next.front() == '/' ? next : folderOf(current) + "/" + next;
  }
  errno = ELOOP;
  return false;
}

// The descriptor a name such as /dev/stderr, /dev/fd/3 or /proc/self/fd/3
// stands for when the process has it open; -1 otherwise.
int ownDescriptorNamed(const std::string& path) {
  int fd = -1;
  if (path == "/dev/stdin") {
    fd = STDIN_FILENO;
  } else if (path == "/dev/stdout") {
    fd = STDOUT_FILENO;
  } else if (path == "/dev/stderr") {
    fd = STDERR_FILENO;
  } else {
    const std::string prefixes[] = {"/dev/fd/", "/proc/self/fd/", "/proc/" + std::to_string(::getpid()) + "/fd/"};
    for (const std::string& prefix : prefixes) {
      if (path.compare(0, prefix.size(), prefix) != 0) continue;
      const std::string digits = path.substr(prefix.size());
      if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
      }
      fd = std::stoi(digits);
    }
  }
  return fd >= 0 && ::fcntl(fd, F_GETFD) != -1 ? fd : -1;
}

// Standard output or standard error when it is open on the file st
// describes (the tool's report redirected to the file it is told to write); -1 otherwise.
int standardStreamOpenOn(const struct stat& st) {
  for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat open;
    if (::fstat(fd, &open) == 0 && open.st_dev == st.st_dev && open.st_ino == st.st_ino) return fd;
  }
  return -1;
}

// Writes through one of the process's descriptors, after what the tool has
// buffered for it, so that the file gets both in their order.
bool writeThroughDescriptor(const std::string& shownPath, int fd, const std::uint8_t* data, std::size_t size,
                            std::string* error) {
  if (fd == STDOUT_FILENO) std::fflush(stdout);
  if (fd == STDERR_FILENO) std::fflush(stderr);
  return writeAll(fd, data, size) || refuse(error, "write", shownPath, errno);
}

// Writes into what is already there and is no regular file (a device, a
// FIFO, a terminal); it is never created, truncated or removed.
bool writeStraight(const std::string& path, const std::uint8_t* data, std::size_t size, std::string* error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return refuse(error, "create", path, errno);
  const bool written = writeAll(fd, data, size);
  const int reason = errno;
  if (::close(fd) != 0 && written) return refuse(error, "write", path, errno);
  return written || refuse(error, "write", path, reason);
}

// Makes sure the open regular file `fd` has room for `size` bytes from its
// start before any of its bytes change: a file-size limit it would pass is
// refused, and the blocks are reserved past its end without changing its
// length. Where the file system reserves nothing, a file that grows gets
// zeros past its end instead, which the new content then overwrites. On
// failure the file keeps its length and bytes: 0, or the reason.
int reserveRoom(int fd, std::size_t size) {
  struct rlimit limit;
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size > limit.rlim_cur) {
    return EFBIG;
  }
  if (size > static_cast<std::size_t>(std::numeric_limits<off_t>::max())) return EFBIG;
  struct stat st;
  if (::fstat(fd, &st) != 0) return errno;
  const off_t length = static_cast<off_t>(size);
  if (length == 0) return 0;
  int reserved;
  do {
    reserved = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length);
  } while (reserved != 0 && errno == EINTR);
  if (reserved == 0) return 0;
  const int reason = errno;
  if (reason != EOPNOTSUPP && reason != ENOSYS) {
    ::ftruncate(fd, st.st_size);  // gives back what was reserved past the end before the refusal
    return reason;
  }
  if (length <= st.st_size) return 0;
  static const std::uint8_t zeros[4096] = {};
  for (off_t at = st.st_size; at < length;) {
    const std::size_t chunk = static_cast<std::size_t>(std::min<off_t>(length - at, sizeof zeros));
    const ssize_t n = ::pwrite(fd, zeros, chunk, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int failure = n < 0 ? errno : ENOSPC;
      ::ftruncate(fd, st.st_size);
      return failure;
    }
    at += n;
  }
  return 0;
}

// Rewrites a regular file where it is, as cp or a shell redirection does:
// it keeps its owner, permissions and links. Its bytes are touched only once
// the new content has room (see reserveRoom), so that a full disk, a quota
// or a file-size limit refuses the write and leaves the file whole; a write
// that fails after that leaves it incomplete, which the error says.
bool rewriteInPlaceNow(const std::string& shownPath, const std::string& target, const std::uint8_t* data,
                       std::size_t size, std::string* error) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return refuse(error, "write", shownPath, errno);
  if (const int reason = reserveRoom(fd, size); reason != 0) {
    ::close(fd);
    return refuse(error, "write", shownPath, reason);
  }
  constexpr const char* kLeftIncomplete = " (rewritten in place, it is left incomplete)";
  bool written = writeAll(fd, data, size);
  // Cuts what is left of a longer earlier content.
  if (written && ::ftruncate(fd, static_cast<off_t>(size)) != 0) written = false;
  const int reason = errno;
  if (::close(fd) != 0 && written) return refuse(error, "write", shownPath, errno, kLeftIncomplete);
  return written || refuse(error, "write", shownPath, reason, kLeftIncomplete);
}

// An ending signal that comes while a file is rewritten in place ends the
// tool once the rewrite is over, so the file is never left half written.
bool rewriteInPlace(const std::string& shownPath, const std::string& target, const std::uint8_t* data,
                    std::size_t size, std::string* error) {
  catchEndingSignals();
  inPlaceRewrites.fetch_add(1);
  const bool written = rewriteInPlaceNow(shownPath, target, data, size, error);
  if (inPlaceRewrites.fetch_sub(1) == 1) {
    if (const int signalNumber = deferredSignal.exchange(0); signalNumber != 0) removeArmedFilesAndDie(signalNumber);
  }
  return written;
}

// Opens a new file beside `target`, named after it and never one that
// exists, with the usual permissions (0666 less the umask) or, for
// `replaced`, only the owner's until it is given the replaced file's. -1
// with errno set on failure.
int createBeside(const std::string& target, bool replacing, std::string* name, RemovedOnSignal* pending) {
  static std::atomic<unsigned> counter{0};
  // A long file name is shortened so that the new name stays within NAME_MAX.
  const std::string base = fileNameOf(target).substr(0, 200);
  for (int attempt = 0; attempt < 100; ++attempt) {
    *name = folderOf(target) + "/." + base + "." + std::to_string(::getpid()) + "-" +
            std::to_string(counter.fetch_add(1)) + ".tmp";
    const int fd = ::open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : 0666);
    if (fd >= 0) {
      pending->arm(*name);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// Gives the new file the replaced file's owner, group and permissions
// (set-id bits included, which only the same owner keeps). False when it
// cannot have them.
bool takeOverIdentity(int fd, const struct stat& replaced) {
  struct stat made;
  if (::fstat(fd, &made) != 0) return false;
  if ((made.st_uid != replaced.st_uid || made.st_gid != replaced.st_gid) &&
      ::fchown(fd, replaced.st_uid, replaced.st_gid) != 0) {
    return false;
  }
  // After fchown, which clears set-id bits, so that they are the earlier file's again.
  return ::fchmod(fd, replaced.st_mode & 07777) == 0;
}

// Whether a file that a new file cannot stand for is rewritten in place.
enum class InPlace { kWhereNeeded, kNever };

// Writes a new file beside `target` and renames it over the target once
// whole; after a failure only the new file is removed. `replaced`: the
// target's status when it exists, else null. Where a new file cannot stand
// for the target, it is rewritten in place, or with InPlace::kNever the
// write is refused, except that a new file that cannot have the replaced
// file's owner and group keeps the user's, with the replaced permissions
// less the set-id bits.
bool replaceByRename(const std::string& shownPath, const std::string& target, const struct stat* replaced,
                     const std::uint8_t* data, std::size_t size, std::string* error,
                     InPlace inPlace = InPlace::kWhereNeeded) {
  const bool inPlaceAllowed = replaced != nullptr && inPlace == InPlace::kWhereNeeded;
  RemovedOnSignal pending;
  std::string temporary;
  const int fd = createBeside(target, replaced != nullptr, &temporary, &pending);
  if (fd < 0) {
    if (inPlaceAllowed) return rewriteInPlace(shownPath, target, data, size, error);
    return refuse(error, replaced != nullptr ? "write" : "create", shownPath, errno);
  }
  if (replaced != nullptr && !takeOverIdentity(fd, *replaced)) {
    if (inPlaceAllowed) {
      ::close(fd);
      ::unlink(temporary.c_str());
      return rewriteInPlace(shownPath, target, data, size, error);
    }
    (void)::fchown(fd, static_cast<uid_t>(-1), replaced->st_gid);
    (void)::fchmod(fd, replaced->st_mode & 0777);
  }
  bool written = writeAll(fd, data, size);
  int reason = errno;
  if (::close(fd) != 0 && written) {
    written = false;
    reason = errno;
  }
  if (!written) {
    ::unlink(temporary.c_str());
    return refuse(error, "write", shownPath, reason);
  }
  if (::rename(temporary.c_str(), target.c_str()) == 0) {
    pending.release();
    return true;
  }
  reason = errno;
  ::unlink(temporary.c_str());
  if (inPlaceAllowed) return rewriteInPlace(shownPath, target, data, size, error);
  return refuse(error, "write", shownPath, reason);
}

}  // namespace

bool writeFileBytes(const std::string& path, const std::uint8_t* data, std::size_t size, std::string* error) {
  if (const int fd = ownDescriptorNamed(path); fd >= 0) return writeThroughDescriptor(path, fd, data, size, error);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    // Nothing there yet, or a symbolic link to nothing: a new file where the links lead.
    std::string target;
    if (errno != ENOENT || !followDanglingLinks(path, &target)) return refuse(error, "create", path, errno);
    return replaceByRename(path, target, nullptr, data, size, error);
  }
  if (!S_ISREG(st.st_mode)) return writeStraight(path, data, size, error);
  // The file the tool's own output goes to (--scores /dev/stdout > FILE,
  // --scores run.log 2>> run.log): written in its turn through that output.
  if (const int fd = standardStreamOpenOn(st); fd >= 0) return writeThroughDescriptor(path, fd, data, size, error);
  // What the user's shell would refuse to write is refused, and left as it is.
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return refuse(error, "write", path, errno);
  // A regular file, also at the end of symbolic links, which stay as they are.
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return refuse(error, "write", path, errno);
  // A new file would split the file from its other links.
  if (st.st_nlink > 1) return rewriteInPlace(path, resolved, data, size, error);
  return replaceByRename(path, resolved, &st, data, size, error);
}

bool writeOwnFileBytes(const std::string& path, const std::uint8_t* data, std::size_t size, std::string* error) {
  struct stat earlier;
  const bool replacing = ::lstat(path.c_str(), &earlier) == 0 && S_ISREG(earlier.st_mode);
  // What the user's shell would refuse to write is refused, and left as it is.
  if (replacing && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
    return refuse(error, "write", path, errno);
  }
  return replaceByRename(path, path, replacing ? &earlier : nullptr, data, size, error, InPlace::kNever);
}

bool checkWritable(const std::string& path, std::string* error) {
  if (ownDescriptorNamed(path) >= 0) return true;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return refuse(error, "create", path, EISDIR);
    if (S_ISREG(st.st_mode) && standardStreamOpenOn(st) >= 0) return true;
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return true;
    return refuse(error, S_ISREG(st.st_mode) ? "write" : "create", path, errno);
  }
  std::string target;
  if (errno != ENOENT || !followDanglingLinks(path, &target)) return refuse(error, "create", path, errno);
  // A new file: its folder is there and the user may add to it.
  if (::faccessat(AT_FDCWD, folderOf(target).c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return refuse(error, "create", path, errno);
  }
  return true;
}

bool isStreamTarget(const std::string& path) {
  if (ownDescriptorNamed(path) >= 0) return true;
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

bool goesToStandardOutput(const std::string& path) {
  struct stat named, out;
  return ::stat(path.c_str(), &named) == 0 && ::fstat(STDOUT_FILENO, &out) == 0 && named.st_dev == out.st_dev &&
         named.st_ino == out.st_ino;
}

}  // namespace ridgel::tools
