// ridgel-eval: measures the library on a folder of fingerprint images the
// way fingerprint competitions do (extract, match, identify), and draws
// templates (display) and enrollments (enroll).
#include <cstdio>
#include <string>
#include <vector>

#include "common/api_support.h"
#include "common/standard_output.h"
#include "eval/commands.h"

namespace ridgel::eval {

// Writes one line naming the command, the library version and the build type, to whichever stream
// the caller passes.
void printBanner(const char* command, std::FILE* to) {
  std::fprintf(to, "ridgel-eval %s: Ridgel library %s, %s build\n", command, tools::libraryVersion().c_str(),
               tools::toolBuildType());
}

bool readThreadsOption(const tools::CommandLine& cl, int* asked, std::string* error) {
  return cl.getInt("threads", 0, 0, tools::kMaxThreads, asked, error);
}

// Caps the thread count at the number of items, so no thread starts with nothing to take, and
// fills shown for the report. If resolveThreadCount(8) gives 8 and there are 3 pairs, threads is 3
// and shown reads "3 (8 asked; one per pair at most)". An asked of 0 never adds the note, since
// threads is never negative.
int chooseThreads(int asked, std::size_t items, const char* item, std::string* shown) {
  const int resolved = tools::resolveThreadCount(asked);
  const int threads = items < static_cast<std::size_t>(resolved) ? static_cast<int>(items) : resolved;
  *shown = std::to_string(threads);
  if (asked > threads) *shown += " (" + std::to_string(asked) + " asked; one per " + item + " at most)";
  return threads;
}

}  // namespace ridgel::eval

namespace {

// Ties a command's spec, whose name and synopsis feed usage and dispatch, to the function that
// runs it.
struct Command {
  const ridgel::tools::CommandSpec* spec;
  int (*run)(const std::vector<std::string>& args);
};

// This order is the order usage lists the commands and the order they appear in the
// unknown-command message.
const Command kCommands[] = {
    {&ridgel::eval::kExtractSpec, ridgel::eval::runExtract},
    {&ridgel::eval::kMatchSpec, ridgel::eval::runMatch},
    {&ridgel::eval::kIdentifySpec, ridgel::eval::runIdentify},
    {&ridgel::eval::kDisplaySpec, ridgel::eval::runDisplay},
    {&ridgel::eval::kEnrollSpec, ridgel::eval::runEnroll},
};

void usage(std::FILE* to) {
  std::fprintf(to, "usage:\n");
  for (const Command& c : kCommands) std::fprintf(to, "  %s %s\n", c.spec->name, c.spec->synopsis);
  std::fprintf(to,
               "Images are FFF_I.pgm (binary PGM) or FFF_I.bmp (8-bit palette); templates are the FFF_I.tpt\n"
               "files extract writes. 'ridgel-eval COMMAND --help' describes a command.\n"
               "Exit status: 0 done, 1 an input could not be used or the run produced nothing, 2 bad arguments.\n");
}

}  // namespace

int main(int argc, char** argv) {
  ridgel::tools::checkStandardOutputAtExit("ridgel-eval");
  if (argc < 2) {
    usage(stderr);
    return ridgel::tools::kExitBadArguments;
  }
  const std::string command = argv[1];
  if (command == "--help" || command == "-h") {
    usage(stdout);
    return ridgel::tools::kExitOk;
  }
  // Drops the program name and the command word, so each command parses only its own arguments.
  const std::vector<std::string> args(argv + 2, argv + argc);
  std::vector<std::string> names;
  for (const Command& c : kCommands) {
    // Spec names carry the "ridgel-eval " prefix, as in "ridgel-eval match", so cutting it gives
    // the word typed on the command line, "match".
    const std::string name = std::string(c.spec->name).substr(std::string("ridgel-eval ").size());
    if (command == name) {
      ridgel::tools::checkStandardOutputAtExit(c.spec->name);
      return c.run(args);
    }
    // Reached only for commands that did not match, so when nothing matches, names holds all five
    // for the error message.
    names.push_back(name);
  }
  std::fprintf(stderr, "ridgel-eval: unknown command '%s'; the commands are %s\n", command.c_str(),
               ridgel::tools::listOfChoices(names).c_str());
  return ridgel::tools::kExitBadArguments;
}
