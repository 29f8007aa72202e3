// The templates of a folder written by the extract command: FFF_I.tpt files,
// plus the samples listed in failed.txt, which have no template.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ridgel::eval {

struct TemplateEntry {
  int finger = 0;
  int impression = 0;
  std::string stem;
  bool present = false;             // false: extraction failed for this sample
  std::string failure;              // when not present: what failed.txt records ("unreadable",
                                    // "not-written" or RdExtractEx's code)
  std::vector<std::uint8_t> bytes;  // the file's bytes, zero padded; only the zeros for a file
                                    // shorter than its format's header says
};

// The kind of failure failed.txt records, in words: "image not read",
// "extraction failed with -115 (RD_ERROR_...)", "template not written".
std::string describeFailure(const std::string& failure);

// "7 in DIR" and, when failed.txt lists samples, " (2 images without one,
// in failed.txt)".
std::string describeFolder(const std::vector<TemplateEntry>& entries, const std::string& folder);

// Loads the folder, sorted by finger then impression. False with an error
// text when the folder or a file cannot be read.
bool loadTemplateFolder(const std::string& folder, std::vector<TemplateEntry>* out, std::string* error);

}  // namespace ridgel::eval
