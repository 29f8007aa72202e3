// The command lines of the tools: what a command accepts (CommandSpec),
// positional arguments and "--name value" or "--name=value" options,
// --help / -h, the one way numbers are read, and the one-line error messages
// and exit statuses every tool shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace ridgel::tools {

// Exit statuses of every tool.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;        // an input could not be used, or the run produced nothing
constexpr int kExitBadArguments = 2;  // the command line itself is wrong

// What a command accepts. Error lines begin with `name`.
struct CommandSpec {
  const char* name;      // "ridgel-eval extract"
  const char* synopsis;  // "DIR OUTDIR [--res DPI] [--format N] [--threads N]"
  const char* details;   // the rest of the usage text, one or more lines ending in '\n', or ""
  std::vector<std::string> options;  // names without "--"; each takes a value
  std::size_t minPositional;
  std::size_t maxPositional;
};

struct CommandLine {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;  // name without "--" -> value

  bool has(const std::string& name) const { return options.count(name) != 0; }
  std::string get(const std::string& name, const std::string& fallback) const;
  // False, with a one-line error naming the range, when the value is not a
  // whole number (readWholeNumber) in [lo, hi].
  bool getInt(const std::string& name, int fallback, int lo, int hi, int* value, std::string* error) const;
  // False, with a one-line error listing them, when the value is not one of `allowed`.
  bool getIntOneOf(const std::string& name, int fallback, const std::vector<int>& allowed, int* value,
                   std::string* error) const;
  bool getOneOf(const std::string& name, const std::string& fallback, const std::vector<std::string>& allowed,
                std::string* value, std::string* error) const;
};

// Reads a number written in plain decimal digits, the way every option
// that takes a whole number reads it: no sign, no space, nothing else.
// False when the text is anything else or exceeds 18446744073709551615.
bool readWholeNumber(const std::string& text, std::uint64_t* value);

// parseArguments' result when the command is to run.
constexpr int kRunCommand = -1;

// Splits args; every "--name" takes the next argument as its value, as it
// stands ("--scores -h" names a file "-h"), and "--name=value" the text
// after the first '='; "--" ends the options. With --help or -h standing
// alone anywhere before "--" (not as an option's value), prints the usage
// on standard output and returns kExitOk. On an unknown option (also "-x"),
// an option without a value or with an empty one, or a wrong number of
// positional arguments, prints one error line and returns
// kExitBadArguments. Otherwise fills *out and returns kRunCommand. "-"
// alone is a positional argument.
int parseArguments(const CommandSpec& spec, const std::vector<std::string>& args, CommandLine* out);

// "usage: <name> <synopsis>" and the details.
void printUsage(const CommandSpec& spec, std::FILE* to);

// Prints "<name>: <message>" on standard error; returns the status given.
int reportError(const CommandSpec& spec, const std::string& message, int status);
inline int badArguments(const CommandSpec& spec, const std::string& message) {
  return reportError(spec, message, kExitBadArguments);
}
inline int inputFailed(const CommandSpec& spec, const std::string& message) {
  return reportError(spec, message, kExitFailed);
}

// "1 template", "2 templates".
std::string counted(std::size_t count, const char* one, const char* many);

// Adds item to a list of items in a line of text, after separator unless
// the list is still empty: "2 not prepared, 1 without a template".
void appendItem(std::string* list, const std::string& item, const char* separator = ", ");

// "a, b or c".
std::string listOfChoices(const std::vector<std::string>& choices);

// The first `shown` names and how many more: "a, b, c and 4 more", or
// "a, b" when there are no more.
std::string firstNames(const std::vector<std::string>& names, std::size_t shown);

}  // namespace ridgel::tools
