// FVC-style sample names and folder listing.
#include "common/sample_files.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace ridgel::tools {

namespace {

// Largest finger or impression number accepted in a name.
constexpr std::int64_t kMaxSampleNumber = 99999999;

bool parseNumber(const std::string& text, int* value) {
  // At most 8 digits, so the value stays within an int; leading zeros are accepted, so "007" gives
  // 7.
  if (text.empty() || text.size() > 8) return false;
  std::int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > kMaxSampleNumber) return false;
  *value = static_cast<int>(v);
  return true;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

bool parseSampleName(const std::string& fileName, const std::vector<std::string>& extensions,
                     SampleFile* out) {
  // The last dot splits the name: "12_3.tar.pgm" gives stem "12_3.tar", which then fails as an
  // impression number.
  const std::size_t dot = fileName.rfind('.');
  const std::string stem = dot == std::string::npos ? fileName : fileName.substr(0, dot);
  // The extension is lowercased and compared with the list as given, so "PGM" matches only a
  // lowercase "pgm" entry.
  const std::string ext = dot == std::string::npos ? std::string() : lower(fileName.substr(dot + 1));
  if (!extensions.empty() &&
      std::find(extensions.begin(), extensions.end(), ext) == extensions.end()) {
    return false;
  }
  // The first underscore splits the stem, so "1_2_3" puts "2_3" in the impression, which fails the
  // digit check.
  const std::size_t underscore = stem.find('_');
  if (underscore == std::string::npos) return false;
  SampleFile s;
  if (!parseNumber(stem.substr(0, underscore), &s.finger) ||
      !parseNumber(stem.substr(underscore + 1), &s.impression)) {
    return false;
  }
  s.stem = stem;
  // Here path is only the file name; listSampleFiles replaces it with the entry's full path.
  s.path = fileName;
  *out = s;
  return true;
}

bool listSampleFiles(const std::string& folder, const std::vector<std::string>& extensions,
                     std::vector<SampleFile>* out, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The error_code form turns a missing or unreadable folder into error text instead of an
  // exception.
  fs::directory_iterator it(folder, ec);
  if (ec) {
    if (error != nullptr) *error = "cannot read folder " + folder + ": " + ec.message();
    return false;
  }
  std::vector<SampleFile> files;
  for (const fs::directory_entry& entry : it) {
    // Entries whose type cannot be read are skipped like directories.
    if (!entry.is_regular_file(ec)) continue;
    SampleFile s;
    if (!parseSampleName(entry.path().filename().string(), extensions, &s)) continue;
    s.path = entry.path().string();
    files.push_back(s);
  }
  // std::sort is not stable, so files with equal numbers ("1_1.pgm" and "01_1.bmp") come out in no
  // fixed order.
  std::sort(files.begin(), files.end(), [](const SampleFile& a, const SampleFile& b) {
    return a.finger != b.finger ? a.finger < b.finger : a.impression < b.impression;
  });
  *out = std::move(files);
  return true;
}

}  // namespace ridgel::tools
