// Reading, checking and writing the record of the prints ridgel-synth wrote.
#include "synthetic/print_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <sstream>
#include <system_error>

#include "common/file_writer.h"

namespace ridgel::synth {

namespace {

// Largest record read: some 40 bytes a print, for millions of prints.
constexpr std::size_t kMaxRecordBytes = 512u << 20;
// Largest print compared with the record: the largest the generator makes, with room.
constexpr std::size_t kMaxPrintBytes = 32u << 20;

std::string reasonText(int code) { return std::generic_category().message(code); }

// 64-bit FNV-1a of the bytes: tells a print ridgel-synth wrote from one changed since.
std::uint64_t checksumOf(const std::uint8_t* data, std::size_t size) {
  std::uint64_t hash = 14695981039346656037ull;
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= data[i];
    hash *= 1099511628211ull;
  }
  return hash;
}

// Opens a regular file for reading without following a symbolic link or
// waiting on a FIFO; -1 with the reason (naming path) otherwise.
int openRegular(const std::string& path, struct stat* st, std::string* why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *why = errno == ELOOP ? path + " is a symbolic link" : "cannot open " + path + ": " + reasonText(errno);
    return -1;
  }
  if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
    *why = path + " is not a regular file";
    ::close(fd);
    return -1;
  }
  return fd;
}

// Reads the rest of an open file of at most maxBytes.
bool readAll(int fd, const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>* out,
             std::string* why) {
  out->clear();
  std::uint8_t chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *why = "cannot read " + path + ": " + reasonText(errno);
      return false;
    }
    if (n == 0) return true;
    if (out->size() + static_cast<std::size_t>(n) > maxBytes) {
      *why = path + " is larger than ridgel-synth reads";
      return false;
    }
    out->insert(out->end(), chunk, chunk + n);
  }
}

}  // namespace

std::string PrintRecord::entryLine(const std::string& name, const Entry& e) {
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, " %" PRIu64 " %016" PRIx64 "\n", e.size, e.checksum);
  return name + numbers;
}

PrintRecord::~PrintRecord() {
  if (appendFd_ >= 0) ::close(appendFd_);
}

bool PrintRecord::load(const std::string& folder, std::string* error) {
  folder_ = folder;
  path_ = folder + "/" + kPrintRecordName;
  recorded_.clear();
  hasRecord_ = false;
  struct stat st;
  if (::lstat(path_.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;
    *error = "cannot read " + path_ + ": " + reasonText(errno);
    return false;
  }
  const int fd = openRegular(path_, &st, error);
  if (fd < 0) return false;
  // Another name of the file (a hard link) is someone else's file, which
  // the record must not be written over.
  if (st.st_nlink > 1) {
    ::close(fd);
    *error = path_ + " has other hard links (" + std::to_string(st.st_nlink) +
             " names): ridgel-synth keeps the record of its prints in a file of its own; move it away";
    return false;
  }
  hasRecord_ = true;
  std::vector<std::uint8_t> bytes;
  const bool read = readAll(fd, path_, kMaxRecordBytes, &bytes, error);
  ::close(fd);
  if (!read) return false;
  // Lines that are not "NAME SIZE CHECKSUM" (the heading) are no entries.
  std::istringstream lines(std::string(bytes.begin(), bytes.end()));
  std::string line;
  while (std::getline(lines, line)) {
    char name[256];
    Entry e;
    if (std::sscanf(line.c_str(), "%255s %" SCNu64 " %" SCNx64, name, &e.size, &e.checksum) == 3 && name[0] != '#') {
      recorded_.emplace(name, e);
    }
  }
  return true;
}

bool PrintRecord::mayReplace(const std::string& name, std::string* why) {
  const std::string path = folder_ + "/" + name;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;
    *why = "cannot read " + path + ": " + reasonText(errno);
    return false;
  }
  if (S_ISLNK(st.st_mode)) {
    *why = path + " is a symbolic link";
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    *why = path + " is not a regular file";
    return false;
  }
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
    *why = "cannot write " + path + ": " + reasonText(errno);
    return false;
  }
  const auto range = recorded_.equal_range(name);
  if (range.first == range.second) {
    *why = hasRecord_ ? path + " was not written by ridgel-synth (not in its record, " + kPrintRecordName + ")"
                      : path + " is not known to be a ridgel-synth print (the folder has no record of its prints, " +
                            kPrintRecordName + ", which versions before this one did not keep)";
    return false;
  }
  const int fd = openRegular(path, &st, why);
  if (fd < 0) return false;
  // Only a file of a recorded size is read.
  const bool ofRecordedSize = std::any_of(range.first, range.second, [&st](const auto& entry) {
    return entry.second.size == static_cast<std::uint64_t>(st.st_size);
  });
  std::vector<std::uint8_t> bytes;
  const bool read = ofRecordedSize && readAll(fd, path, kMaxPrintBytes, &bytes, why);
  ::close(fd);
  if (ofRecordedSize && !read) return false;
  const Entry now{bytes.size(), checksumOf(bytes.data(), bytes.size())};
  for (auto it = range.first; read && it != range.second; ++it) {
    if (it->second.size == now.size && it->second.checksum == now.checksum) {
      kept_.emplace(name, now);
      return true;
    }
  }
  *why = path + " has changed since ridgel-synth wrote it";
  return false;
}

bool PrintRecord::writeWhole(const std::multimap<std::string, Entry>& entries, std::string* error) const {
  std::string text = "# ridgel-synth: the prints it wrote here (name, bytes, FNV-1a checksum); it replaces no other file\n";
  for (const auto& [name, e] : entries) text += entryLine(name, e);
  return tools::writeOwnFileBytes(path_, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), error);
}

bool PrintRecord::begin(std::string* error) {
  if (!writeWhole(kept_, error)) return false;
  appendFd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (appendFd_ < 0) {
    *error = "cannot write " + path_ + ": " + reasonText(errno);
    return false;
  }
  return true;
}

bool PrintRecord::add(const std::string& name, const std::vector<std::uint8_t>& bytes, std::string* error) {
  const Entry e{bytes.size(), checksumOf(bytes.data(), bytes.size())};
  const std::string line = entryLine(name, e);
  // One write of one short line to a file opened for appending: the line is whole or missing.
  if (::write(appendFd_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    *error = "cannot write " + path_ + ": " + reasonText(errno);
    return false;
  }
  added_.emplace(name, e);
  return true;
}

bool PrintRecord::finish(std::string* error) {
  if (appendFd_ >= 0 && ::close(appendFd_) != 0) {
    appendFd_ = -1;
    *error = "cannot write " + path_ + ": " + reasonText(errno);
    return false;
  }
  appendFd_ = -1;
  return writeWhole(added_, error);
}

}  // namespace ridgel::synth
