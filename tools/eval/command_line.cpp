// Parsing of ridgel-eval's command line.
#include "eval/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace ridgel::eval {

// A missing option gives the fallback; an option given an empty value returns that empty text.
std::string CommandLine::get(const std::string& name, const std::string& fallback) const {
  const auto it = options.find(name);
  return it == options.end() ? fallback : it->second;
}

bool CommandLine::getInt(const std::string& name, int fallback, int lo, int hi, int* value,
                         std::string* error) const {
  const auto it = options.find(name);
  if (it == options.end()) {
    *value = fallback;
    return true;
  }
  const char* text = it->second.c_str();
  char* end = nullptr;
  // errno is cleared because strtoll sets it only on overflow. end == text catches input with no
  // digits, and *end catches trailing text such as "500dpi". With lo 50, "--res 49" fails.
  errno = 0;
  const std::int64_t v = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || v < lo || v > hi) {
    *error = "--" + name + " needs an integer in " + std::to_string(lo) + ".." + std::to_string(hi);
    return false;
  }
  *value = static_cast<int>(v);
  return true;
}

bool parseCommandLine(const std::vector<std::string>& args, const std::vector<std::string>& allowed,
                      CommandLine* out, std::string* error) {
  CommandLine cl;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A bare "--" or a single-dash word is taken as positional.
    if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      const std::string name = a.substr(2);
      if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
        *error = "unknown option " + a;
        return false;
      }
      if (i + 1 >= args.size()) {
        *error = a + " needs a value";
        return false;
      }
      // A repeated option keeps its last value, and the value may itself begin with "--".
      cl.options[name] = args[++i];
    } else {
      cl.positional.push_back(a);
    }
  }
  *out = std::move(cl);
  // *out is written only on success.
  return true;
}

}  // namespace ridgel::eval
