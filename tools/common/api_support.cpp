// Code names, version, context set and record summary for the tools.
#include "common/api_support.h"

#include <algorithm>
#include <chrono>

#include "common/processors.h"
#include "ridgel/ridgel.h"

#ifndef RIDGEL_TOOL_BUILD_TYPE
#define RIDGEL_TOOL_BUILD_TYPE "unknown"
#endif

namespace ridgel::tools {

namespace {

// Zero bytes after a template read from a file.
constexpr std::size_t kTemplatePadding = 64 * 1024;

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

// Offset of the quality byte of a format-3 template.
constexpr std::size_t kFormat3QualityByte = 3;

// Runs a call that writes into a buffer of kTemplateCapacity bytes; keeps
// the bytes written when it succeeds.
template <typename Call>
int intoBuffer(std::vector<std::uint8_t>* out, Call call) {
  out->assign(kTemplateCapacity, 0);
  int size = kTemplateCapacity;
  const int code = call(out->data(), &size);
  out->resize(code < 0 ? 0 : static_cast<std::size_t>(std::clamp(size, 0, kTemplateCapacity)));
  return code;
}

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
  ids_.assign(static_cast<std::size_t>(std::max(count, 1)), -1);
  ids_[0] = 0;
  return RD_OK;
}

int ContextSet::makeContext(int i, std::string* error) {
  if (i == 0) return RD_OK;
  int id = -1;
  const int rc = RdCreateContext(&id);
  if (rc != RD_OK) {
    if (error != nullptr) *error = "RdCreateContext returned " + describeCode(rc);
    return rc;
  }
  ids_[static_cast<std::size_t>(i)] = id;
  return RD_OK;
}

const std::vector<int>& extractFormats() {
  static const std::vector<int> formats = {RD_TEMPLATE_DEFAULT, RD_TEMPLATE_FORMAT1, RD_TEMPLATE_FORMAT2,
                                           RD_TEMPLATE_FORMAT3, RD_TEMPLATE_CLASSIC,  RD_TEMPLATE_ISO,
                                           RD_TEMPLATE_ANSI};
  return formats;
}

bool formatKeepsQualityScore(int format) {
  return format == RD_TEMPLATE_FORMAT3 || format == RD_TEMPLATE_CLASSIC || format == RD_TEMPLATE_ISO ||
         format == RD_TEMPLATE_ANSI;
}

ExtractedTemplate extractTemplate(const std::uint8_t* pixels, int width, int height, int res, int format,
                                  int context, bool scoreBySecondExtraction) {
  ExtractedTemplate out;
  const auto start = std::chrono::steady_clock::now();
  out.code = intoBuffer(&out.bytes, [&](std::uint8_t* tpt, int* size) {
    return RdExtractEx(pixels, width, height, res, tpt, size, context, format);
  });
  out.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (out.code < 0) return out;
  // The minutia count (and the record's quality) come from the template as
  // an ISO or ANSI record: the template itself when it is one.
  int recordQuality = -1;
  if (format == RD_TEMPLATE_ISO || format == RD_TEMPLATE_ANSI) {
    readRecordSummary(out.bytes.data(), out.bytes.size(), &out.minutiae, &recordQuality);
  } else {
    const std::vector<std::uint8_t> padded = paddedTemplate(out.bytes);
    std::vector<std::uint8_t> iso;
    if (intoBuffer(&iso, [&](std::uint8_t* tpt, int* size) {
          return RdConvertTemplate(padded.data(), tpt, size, context, RD_TEMPLATE_ISO);
        }) == RD_OK) {
      readRecordSummary(iso.data(), iso.size(), &out.minutiae, &recordQuality);
    }
  }
  if (format == RD_TEMPLATE_FORMAT3) {
    if (out.bytes.size() > kFormat3QualityByte) out.quality = out.bytes[kFormat3QualityByte];
  } else if (formatKeepsQualityScore(format)) {
    out.quality = recordQuality;
  } else if (scoreBySecondExtraction) {
    std::vector<std::uint8_t> record;
    int ignored = -1;
    if (intoBuffer(&record, [&](std::uint8_t* tpt, int* size) {
          return RdExtractEx(pixels, width, height, res, tpt, size, context, RD_TEMPLATE_ISO);
        }) >= 0) {
      readRecordSummary(record.data(), record.size(), &ignored, &out.quality);
    }
  }
  return out;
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
  if (n <= 0) n = usableProcessorCount();
  return std::clamp(n, 1, kMaxThreads);
}

}  // namespace ridgel::tools
