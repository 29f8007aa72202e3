// The commands of ridgel-eval. Each returns the process exit status:
// 0 done, 1 the run produced nothing usable, 2 bad arguments or files.
#pragma once

#include <string>
#include <vector>

namespace ridgel::eval {

// extract DIR OUTDIR [--res DPI] [--format N] [--threads N]
int runExtract(const std::vector<std::string>& args);

// match TEMPLATEDIR [--protocol fvc|all] [--scores FILE] [--threads N]
int runMatch(const std::vector<std::string>& args);

// identify TEMPLATEDIR [--threads N]
int runIdentify(const std::vector<std::string>& args);

// display IMAGE OUT.bmp [--res DPI] [--against IMAGE_OR_TEMPLATE]
int runDisplay(const std::vector<std::string>& args);
// enroll DIR [--res DPI] [--samples N]
int runEnroll(const std::vector<std::string>& args);

// Prints the library version and the build type of the tool.
void printBanner(const char* command);

// The file name extension of template files and the list of failed
// extractions that extract writes beside them.
constexpr const char* kTemplateExtension = "tpt";
constexpr const char* kFailedListName = "failed.txt";

}  // namespace ridgel::eval
