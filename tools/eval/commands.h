// The commands of ridgel-eval. Each returns the process exit status:
// 0 done, 1 an input could not be used or the run produced nothing usable,
// 2 bad arguments.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "common/api_support.h"
#include "common/command_line.h"

namespace ridgel::eval {

// The command line each command accepts, and its usage text.
extern const tools::CommandSpec kExtractSpec;
extern const tools::CommandSpec kMatchSpec;
extern const tools::CommandSpec kIdentifySpec;
extern const tools::CommandSpec kDisplaySpec;
extern const tools::CommandSpec kEnrollSpec;

// extract DIR OUTDIR [--res DPI] [--format N] [--quality-score kept|always] [--threads N]
int runExtract(const std::vector<std::string>& args);

// match TEMPLATEDIR [--protocol fvc|all] [--scores FILE] [--threads N]
int runMatch(const std::vector<std::string>& args);

// identify TEMPLATEDIR [--threads N]
int runIdentify(const std::vector<std::string>& args);

// display IMAGE OUT.bmp [--res DPI] [--against IMAGE_OR_TEMPLATE]
int runDisplay(const std::vector<std::string>& args);

// enroll DIR [--res DPI] [--samples N]
int runEnroll(const std::vector<std::string>& args);

// Prints the library version and the build type of the tool (on standard output by default).
void printBanner(const char* command, std::FILE* to = stdout);

// The file name extension of template files and the list of failed
// extractions that extract writes beside them.
constexpr const char* kTemplateExtension = "tpt";
constexpr const char* kFailedListName = "failed.txt";

// Samples named in a line about failures; the others are counted.
constexpr std::size_t kNamesShown = 5;

// What the help texts say of --threads; its bound is the error's bound.
#define RIDGEL_THREADS_HELP "0..32, one library context per thread; 0 (default): one per processor the tool may run on, up to 32\n"
static_assert(tools::kMaxThreads == 32, "RIDGEL_THREADS_HELP says 0..32");

// Reads --threads: 0..kMaxThreads, 0 when absent.
bool readThreadsOption(const tools::CommandLine& cl, int* asked, std::string* error);

// The worker threads for `items` work items (at least one) when `asked`
// were asked for: one per processor the tool may run on for 0, never more than the items.
// *shown is the count for the run's first lines, with the reason when it is
// below the count asked for: "6 (8 asked; one per image at most)".
int chooseThreads(int asked, std::size_t items, const char* item, std::string* shown);

}  // namespace ridgel::eval
