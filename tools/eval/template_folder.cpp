// Loading the template folder of the match and identify commands.
#include "eval/template_folder.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <utility>

#include "common/api_support.h"
#include "common/grey_image.h"
#include "common/sample_files.h"
#include "common/template_file.h"
#include "eval/commands.h"

namespace ridgel::eval {

namespace {

// Largest template file read.
constexpr std::size_t kMaxTemplateFileBytes = 1u << 20;

}  // namespace

std::string describeFailure(const std::string& failure) {
  if (failure == "unreadable") return "image not read";
  if (failure == "not-written") return "template not written";
  char* end = nullptr;
  const std::int64_t code = std::strtoll(failure.c_str(), &end, 10);
  if (!failure.empty() && *end == '\0' && code < 0 && code > -1000) {
    return "extraction failed with " + tools::describeCode(static_cast<int>(code));
  }
  return "listed in " + std::string(kFailedListName);
}

std::string describeFolder(const std::vector<TemplateEntry>& entries, const std::string& folder) {
  const std::size_t present =
      static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(), [](const TemplateEntry& e) { return e.present; }));
  std::string text = std::to_string(present) + " in " + folder;
  if (present < entries.size()) {
    text += " (" + tools::counted(entries.size() - present, "image", "images") + " without one, in " + kFailedListName + ")";
  }
  return text;
}

bool loadTemplateFolder(const std::string& folder, std::vector<TemplateEntry>* out, std::string* error) {
  std::vector<tools::SampleFile> files;
  if (!tools::listSampleFiles(folder, {kTemplateExtension}, &files, error)) return false;
  std::map<std::pair<int, int>, TemplateEntry> entries;
  for (const tools::SampleFile& f : files) {
    TemplateEntry e;
    e.finger = f.finger;
    e.impression = f.impression;
    e.stem = f.stem;
    e.present = true;
    std::vector<std::uint8_t> bytes;
    if (!tools::readFileBytes(f.path, kMaxTemplateFileBytes, &bytes, error)) return false;
    // A file cut short is given to the library as no bytes, which no format
    // reads, so that it fails as any unreadable template does instead of
    // reading as a whole one that ends in zeros.
    if (tools::endsBeforeStatedLength(bytes.data(), bytes.size())) bytes.clear();
    e.bytes = tools::paddedTemplate(std::move(bytes));
    entries[{f.finger, f.impression}] = std::move(e);
  }
  // Samples whose extraction failed still take part, as rejected comparisons.
  std::vector<std::uint8_t> failed;
  std::string ignored;
  if (tools::readFileBytes(folder + "/" + kFailedListName, kMaxTemplateFileBytes, &failed, &ignored)) {
    std::istringstream lines(std::string(failed.begin(), failed.end()));
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::string stem, failure;
      fields >> stem >> failure;
      tools::SampleFile s;
      if (!tools::parseSampleName(stem, {}, &s)) continue;
      auto& e = entries[{s.finger, s.impression}];
      // A template there and listed is an earlier run's (its new one was not
      // written, or its image has none this time and it could not be
      // deleted): it is left out.
      e.present = false;
      e.bytes.clear();
      e.finger = s.finger;
      e.impression = s.impression;
      e.stem = s.stem;
      e.failure = failure;
    }
  }
  out->clear();
  for (auto& kv : entries) out->push_back(std::move(kv.second));
  return true;
}

}  // namespace ridgel::eval
