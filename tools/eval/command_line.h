// The command line of ridgel-eval: positional arguments and "--name value"
// options, checked against the options a command accepts.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace ridgel::eval {

struct CommandLine {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;  // name without "--" -> value

  bool has(const std::string& name) const { return options.count(name) != 0; }
  std::string get(const std::string& name, const std::string& fallback) const;
  // False (with an error text) when the value is not an integer in [lo, hi].
  bool getInt(const std::string& name, int fallback, int lo, int hi, int* value, std::string* error) const;
};

// Splits args; every "--name" takes the next argument as its value. Fails on
// an option not in `allowed` or without a value.
bool parseCommandLine(const std::vector<std::string>& args, const std::vector<std::string>& allowed,
                      CommandLine* out, std::string* error);

}  // namespace ridgel::eval
