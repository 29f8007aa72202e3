// Self-location over /proc/self/maps.
#include "frontend/capture/self_location.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <vector>

namespace ridgel {

namespace {

// Function-local statics are built on first use, so they are ready for any caller regardless of
// static initialisation order.
std::mutex& locatedMutex() {
  static std::mutex m;
  return m;
}

std::string& locatedStorage() {
  static std::string path;
  return path;
}

void setLocated(const std::string& path) {
  std::lock_guard<std::mutex> lock(locatedMutex());
  locatedStorage() = path;
}

// Parses a whole field of hexadecimal digits as a 64-bit address.
bool parseHex(const std::string& text, uint64_t* value) {
  // More than 16 digits would overflow 64 bits, and an empty field is no number.
  if (text.empty() || text.size() > 16) return false;
  uint64_t v = 0;
  for (char c : text) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    // Each character shifts in one 4-bit digit: "7f3a" gives 0x7f3a.
    v = (v << 4) | static_cast<uint64_t>(d);
  }
  *value = v;
  return true;
}

std::string pathOnLine(const std::string& line) {
  // Only readable, executable, private mappings qualify; the surrounding blanks keep the
  // permission text from matching inside a path.
  if (line.find(" r-xp ") == std::string::npos) return "";
  // The pathname column is the only field that holds a '/': anonymous and bracketed mappings such
  // as [vdso] give "".
  const std::size_t slash = line.find('/');
  if (slash == std::string::npos) return "";
  std::string path = line.substr(slash);
  if (!path.empty() && path.back() == '\n') path.pop_back();
  // A mapped file removed after loading shows with this suffix; a path no longer than the suffix
  // is kept whole.
  static const std::string kDeleted = " (deleted)";
  if (path.size() > kDeleted.size() &&
      path.compare(path.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0) {
    path.resize(path.size() - kDeleted.size());
  }
  return path;
}

}  // namespace

std::string mappedFileHolding(const std::string& line, unsigned long long address) {
  const std::string path = pathOnLine(line);
  if (path.empty()) return "";
  const std::size_t dash = line.find('-');
  const std::size_t blank = line.find(' ', dash);
  // The range must end before the path starts, so a '-' or blank inside a path is never taken for
  // the range.
  if (dash == std::string::npos || blank == std::string::npos || blank > line.find('/')) return "";
  const std::string startText = line.substr(0, dash);
  const std::string endText = line.substr(dash + 1, blank - dash - 1);
  uint64_t start = 0, end = 0;
  if (startText.size() != endText.size() || !parseHex(startText, &start) || !parseHex(endText, &end)) {
    return "";
  }
  // end is exclusive: an address equal to end belongs to the next mapping.
  return address >= start && address < end ? path : "";
}

bool locateLibrary() {
  // The address of a function of this library: it lies in the library's
  // executable mapping (constants would lie in a non-executable one).
  const auto address =
      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&locateLibrary));
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (maps && std::getline(maps, line)) {
    const std::string path = mappedFileHolding(line, address);
    if (!path.empty()) {
      setLocated(path);
      return true;
    }
  }
  // A failed search clears the stored path, so folderOf falls back afterwards.
  setLocated("");
  return false;
}

bool locateExecutable(int* errorCode) {
  std::string path = "/proc/self/exe";
  std::vector<char> buffer(4095);
  bool found = false;
  // Each hop reads the target of the path read before, so a chain of links is followed until
  // readlink fails on a non-link, for at most 40 hops; found tells whether the first hop
  // succeeded.
  for (int hops = 0; hops < 40; ++hops) {
    // One byte is left spare; readlink writes no NUL, and the length n bounds the copy.
    const ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size() - 1);
    if (n < 0) break;
    path.assign(buffer.data(), static_cast<std::size_t>(n));
    found = true;
  }
  if (found) {
    setLocated(path);
    return true;
  }
  // Every failure clears the stored path and reports its reason code.
  auto fail = [&](int code) {
    if (errorCode != nullptr) *errorCode = code;
    setLocated("");
    return false;
  };
  std::ifstream maps("/proc/self/maps");
  if (!maps) return fail(1);
  std::string first;
  if (!std::getline(maps, first)) return fail(2);
  // Only the first line of the map is tried.
  const std::string fromMap = pathOnLine(first);
  if (fromMap.empty()) return fail(3);
  setLocated(fromMap);
  return true;
}

std::string locatedPath() {
  std::lock_guard<std::mutex> lock(locatedMutex());
  return locatedStorage();
}

std::string folderOfPath(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  while (slash > 0 && path[slash - 1] == '/') --slash;
  // A name directly under the root, or under nothing but slashes, gives "/".
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string folderOf(const std::string& fallback) {
  const std::string path = locatedPath();
  return path.empty() ? fallback : folderOfPath(path);
}

std::string libraryFolder() {
  // On success, folderOf reads the path just stored.
  if (!locateLibrary()) return ".";
  return folderOf(".");
}

}  // namespace ridgel
