// Helpers of the command-line tools over the public C API: code names,
// the library version, a set of contexts for worker threads, extraction
// with the extractor's quality score, and the minutia count and quality
// read from a finger minutiae record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ridgel::tools {

// The image resolutions (dpi) the extractor takes.
constexpr int kMinResolution = 50;
constexpr int kMaxResolution = 5000;

// Contexts the library offers, so the most worker threads a tool runs
// (one context each). The commands' help texts say "0..32".
constexpr int kMaxThreads = 32;

// Room for one template of any format the library writes.
constexpr int kTemplateCapacity = 64 * 1024;

// The name of an RdReturnCode ("RD_ERROR_UNEXPECTED"), or "code N".
std::string codeName(int code);

// "-113 (RD_ERROR_UNEXPECTED)".
std::string describeCode(int code);

// "6.0" from RdGetRidgelVersion, or "unknown".
std::string libraryVersion();

// The build type the tools were compiled with.
const char* toolBuildType();

// Initialises the library and holds `count` contexts: context 0, which
// the library makes, and count - 1 that makeContext makes, each on the
// thread that will use it; finalises the library on destruction.
class ContextSet {
 public:
  ContextSet() = default;
  ~ContextSet();
  ContextSet(const ContextSet&) = delete;
  ContextSet& operator=(const ContextSet&) = delete;

  // Initialises the library. 0 on success, else the failing call's code;
  // error names the call.
  int open(int count, std::string* error);
  // Makes context i (1..count-1; nothing to do for 0). Different i may be
  // made on different threads at once. 0 or the failing call's code.
  int makeContext(int i, std::string* error);
  int context(int i) const { return ids_[static_cast<std::size_t>(i)]; }
  int size() const { return static_cast<int>(ids_.size()); }

 private:
  std::vector<int> ids_;
  bool initialized_ = false;
};

// The formats RdExtractEx writes, in the order --help lists them.
const std::vector<int>& extractFormats();

// One extraction with what the tools report about it.
struct ExtractedTemplate {
  int code = 0;                     // RdExtractEx's result: quality class 0..2 or a negative code
  std::vector<std::uint8_t> bytes;  // the template RdExtractEx wrote, not padded
  int quality = -1;                 // the extractor's quality score 0..100; -1 unknown
  int minutiae = -1;                // -1 unknown
  double ms = 0.0;                  // time inside RdExtractEx
};

// True for the formats that keep the extractor's quality score: format 3,
// the classic format and the ISO and ANSI records.
bool formatKeepsQualityScore(int format);

// Extracts a grey image (width x height bytes) on `context` with RdExtractEx
// in `format`: its result and its bytes are the library's own answer for
// that format. When the format keeps no quality score (formats 0, 1 and 2),
// the score comes from a second extraction, as an ISO record, which is not
// timed and whose failure only leaves the score unknown; without
// scoreBySecondExtraction it stays unknown.
ExtractedTemplate extractTemplate(const std::uint8_t* pixels, int width, int height, int res, int format,
                                  int context, bool scoreBySecondExtraction = true);

// Ridge minutia count and finger quality of an ISO/IEC 19794-2 or ANSI
// INCITS 378 record (first view), read within `size` bytes.
bool readRecordSummary(const std::uint8_t* record, std::size_t size, int* minutiae, int* quality);

// A template file's bytes followed by zeros, so that a reader that takes no
// length never runs past the buffer even on a truncated file.
std::vector<std::uint8_t> paddedTemplate(std::vector<std::uint8_t> bytes);

// The threads to run for a --threads value of 0..kMaxThreads: the value,
// or for 0 the number of processors the tool may run on, at most kMaxThreads.
int resolveThreadCount(int requested);

}  // namespace ridgel::tools
