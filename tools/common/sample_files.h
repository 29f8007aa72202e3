// Sample files named the FVC way, FFF_I.ext (finger number, underscore,
// impression number): parsing the names and listing a folder.
#pragma once

#include <string>
#include <vector>

namespace ridgel::tools {

struct SampleFile {
  int finger = 0;
  int impression = 0;
  std::string stem;  // "FFF_I"
  std::string path;  // folder + "/" + file name
};

// Splits "FFF_I.ext" (or "FFF_I" when requireExtension is empty) into its
// numbers. The extension is compared without regard to case against each
// of the given ones; an empty list accepts any extension.
bool parseSampleName(const std::string& fileName, const std::vector<std::string>& extensions,
                     SampleFile* out);

// The sample files of a folder with one of the extensions, sorted by finger
// then impression. False with an error text when the folder cannot be read.
bool listSampleFiles(const std::string& folder, const std::vector<std::string>& extensions,
                     std::vector<SampleFile>* out, std::string* error);

}  // namespace ridgel::tools
