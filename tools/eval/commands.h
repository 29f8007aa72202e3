// The commands of ridgel-eval. Each returns the process exit status:
// 0 done, 1 an input could not be used or the run produced nothing usable,
// 2 bad arguments.
#pragma once

#include <string>
#include <vector>

#include "common/command_line.h"

namespace ridgel::eval {

// The command line each command accepts, and its usage text.
extern const tools::CommandSpec kExtractSpec;
extern const tools::CommandSpec kMatchSpec;
extern const tools::CommandSpec kIdentifySpec;
extern const tools::CommandSpec kDisplaySpec;
extern const tools::CommandSpec kEnrollSpec;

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

// Largest --threads accepted (more than 32 run on 32 contexts).
constexpr int kMaxThreadsOption = 1024;

}  // namespace ridgel::eval
