// Code names, version, context set and record summary for the tools.
#include "common/api_support.h"

#include <algorithm>
#include <thread>

#include "ridgel/ridgel.h"

#ifndef RIDGEL_TOOL_BUILD_TYPE
#define RIDGEL_TOOL_BUILD_TYPE "unknown"
#endif

namespace ridgel::tools {

namespace {

// Zero bytes after a template read from a file.
constexpr std::size_t kTemplatePadding = 64 * 1024;
// Contexts the library offers.
constexpr int kMaxContexts = 32;

struct CodeEntry {
  int code;
  const char* name;
};

constexpr CodeEntry kCodeNames[] = {
    {RD_OK, "RD_OK"},
    {RD_MATCH, "RD_MATCH"},
    {RD_DEFAULT_USED, "RD_DEFAULT_USED"},
    {RD_ENROLL_MAX_SAMPLES, "RD_ENROLL_MAX_SAMPLES"},
    {RD_ERROR_ALREADY_INITIALIZED, "RD_ERROR_ALREADY_INITIALIZED"},
    {RD_ERROR_NOT_INITIALIZED, "RD_ERROR_NOT_INITIALIZED"},
    {RD_ERROR_INVALID_ARGUMENT, "RD_ERROR_INVALID_ARGUMENT"},
    {RD_ERROR_ALLOCATION, "RD_ERROR_ALLOCATION"},
    {RD_ERROR_INVALID_TEMPLATE, "RD_ERROR_INVALID_TEMPLATE"},
    {RD_ERROR_WRONG_STATE, "RD_ERROR_WRONG_STATE"},
    {RD_ERROR_EXTRACTION, "RD_ERROR_EXTRACTION"},
    {RD_ERROR_CONTEXT_NOT_CREATED, "RD_ERROR_CONTEXT_NOT_CREATED"},
    {RD_ERROR_INVALID_CONTEXT, "RD_ERROR_INVALID_CONTEXT"},
    {RD_ERROR_UNEXPECTED, "RD_ERROR_UNEXPECTED"},
    {RD_ERROR_BUFFER_TOO_SMALL, "RD_ERROR_BUFFER_TOO_SMALL"},
    {RD_ERROR_LOW_QUALITY, "RD_ERROR_LOW_QUALITY"},
    {RD_ERROR_SENSOR_CLAIM, "RD_ERROR_SENSOR_CLAIM"},
    {RD_ERROR_UNKNOWN_SENSOR, "RD_ERROR_UNKNOWN_SENSOR"},
    {RD_ERROR_FILE, "RD_ERROR_FILE"},
    {RD_ERROR_UNSUPPORTED_FORMAT, "RD_ERROR_UNSUPPORTED_FORMAT"},
};

std::uint32_t readU16BE(const std::uint8_t* p) { return (static_cast<std::uint32_t>(p[0]) << 8) | p[1]; }

}  // namespace

std::string codeName(int code) {
  for (const CodeEntry& e : kCodeNames) {
    if (e.code == code) return e.name;
  }
  return "code " + std::to_string(code);
}

std::string describeCode(int code) { return std::to_string(code) + " (" + codeName(code) + ")"; }

std::string libraryVersion() {
  unsigned char major = 0, minor = 0;
  RdGetRidgelVersion(&major, &minor);
  if (major == 0 && minor == 0) return "unknown";
  return std::to_string(major) + "." + std::to_string(minor);
}

const char* toolBuildType() { return RIDGEL_TOOL_BUILD_TYPE; }

ContextSet::~ContextSet() {
  if (initialized_) RdFinalize();
}

int ContextSet::open(int count, std::string* error) {
  const int init = RdInitialize();
  if (init != RD_OK && init != RD_ERROR_ALREADY_INITIALIZED) {
    if (error != nullptr) *error = "RdInitialize returned " + describeCode(init);
    return init;
  }
  initialized_ = init == RD_OK;
  ids_.assign(1, 0);
  while (static_cast<int>(ids_.size()) < count) {
    int id = -1;
    const int rc = RdCreateContext(&id);
    if (rc != RD_OK) {
      if (error != nullptr) *error = "RdCreateContext returned " + describeCode(rc);
      return rc;
    }
    ids_.push_back(id);
  }
  return RD_OK;
}

bool readRecordSummary(const std::uint8_t* record, std::size_t size, int* minutiae, int* quality) {
  // Both records begin "FMR\0" " 20\0"; the ISO header is 24 bytes with a
  // 4-byte length, the ANSI header 26 bytes with a 2-byte length and a
  // 4-byte product id. The view header follows: position, view, quality, count.
  constexpr std::size_t kIsoView = 24;
  constexpr std::size_t kAnsiView = 26;
  if (size < kAnsiView + 4 || record[0] != 'F' || record[1] != 'M' || record[2] != 'R' ||
      record[3] != 0) {
    return false;
  }
  // An ISO record's length field is 4 bytes, so its bytes 8..9 are the high
  // half of a length that never reaches 64 KiB; an ANSI record stores its
  // nonzero 2-byte length there.
  const bool ansi = readU16BE(record + 8) != 0;
  const std::size_t view = ansi ? kAnsiView : kIsoView;
  *quality = record[view + 2];
  *minutiae = record[view + 3];
  return true;
}

std::vector<std::uint8_t> paddedTemplate(std::vector<std::uint8_t> bytes) {
  bytes.resize(bytes.size() + kTemplatePadding, 0);
  return bytes;
}

int resolveThreadCount(int requested) {
  int n = requested;
  if (n <= 0) n = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(n, 1, kMaxContexts);
}

}  // namespace ridgel::tools
