// Parsing and checking the tools' command lines.
#include "common/command_line.h"

#include <algorithm>
#include <cstdint>

namespace ridgel::tools {

namespace {

bool isHelp(const std::string& arg) { return arg == "--help" || arg == "-h"; }

// True for "--name" with no '=' whose name is in spec.options. Such an option takes the next
// argument as its value, while "--name=value" carries its own.
bool takesValue(const CommandSpec& spec, const std::string& arg) {
  return arg.size() > 2 && arg.compare(0, 2, "--") == 0 && arg.find('=') == std::string::npos &&
         std::find(spec.options.begin(), spec.options.end(), arg.substr(2)) != spec.options.end();
}

// True when --help or -h stands alone before "--": not as an option's value.
bool asksForHelp(const CommandSpec& spec, const std::vector<std::string>& args) {
  // The scan stops at "--", since every argument after it is positional, "--help" included.
  for (std::size_t i = 0; i < args.size() && args[i] != "--"; ++i) {
    if (isHelp(args[i])) return true;
    // Skips the option's value, so "--scores -h" names a file and asks for no help.
    if (takesValue(spec, args[i])) ++i;
  }
  return false;
}

}  // namespace

bool readWholeNumber(const std::string& text, std::uint64_t* value) {
  // Rejects an empty text and any sign, space or other non-digit before anything is stored, so
  // *value is changed only on success.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  std::uint64_t v = 0;
  for (const char c : text) {
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Guarantees v * 10 + digit fits before computing it. For v = 1844674407370955161, digit 5
    // gives (UINT64_MAX - 5) / 10 = v and is accepted (UINT64_MAX), while digit 6 gives one less
    // than v and is refused.
    if (v > (UINT64_MAX - digit) / 10) return false;
    v = v * 10 + digit;
  }
  *value = v;
  return true;
}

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
  std::uint64_t v = 0;
  // The comparison is done in uint64 so a huge value cannot wrap through int. A negative lo acts
  // as 0 because no sign is read, and a negative hi admits nothing.
  if (!readWholeNumber(it->second, &v) || v < static_cast<std::uint64_t>(std::max(lo, 0)) || hi < 0 ||
      v > static_cast<std::uint64_t>(hi)) {
    *error = "--" + name + " needs an integer in " + std::to_string(lo) + ".." + std::to_string(hi) + ", not '" +
             it->second + "'";
    return false;
  }
  *value = static_cast<int>(v);
  return true;
}

bool CommandLine::getIntOneOf(const std::string& name, int fallback, const std::vector<int>& allowed, int* value,
                              std::string* error) const {
  const auto it = options.find(name);
  if (it == options.end()) {
    *value = fallback;
    return true;
  }
  std::uint64_t v = 0;
  for (int a : allowed) {
    // A negative allowed value never matches, since readWholeNumber reads no sign.
    if (a >= 0 && readWholeNumber(it->second, &v) && v == static_cast<std::uint64_t>(a)) {
      *value = a;
      return true;
    }
  }
  std::vector<std::string> names;
  for (int a : allowed) names.push_back(std::to_string(a));
  *error = "--" + name + " must be " + listOfChoices(names) + ", not '" + it->second + "'";
  return false;
}

bool CommandLine::getOneOf(const std::string& name, const std::string& fallback,
                           const std::vector<std::string>& allowed, std::string* value, std::string* error) const {
  *value = get(name, fallback);
  if (std::find(allowed.begin(), allowed.end(), *value) != allowed.end()) return true;
  *error = "--" + name + " must be " + listOfChoices(allowed) + ", not '" + *value + "'";
  return false;
}

std::string firstNames(const std::vector<std::string>& names, std::size_t shown) {
  std::string text;
  for (std::size_t i = 0; i < names.size() && i < shown; ++i) text += (i > 0 ? ", " : "") + names[i];
  // Seven names with shown = 3 give "a, b, c and 4 more".
  if (names.size() > shown) text += " and " + std::to_string(names.size() - shown) + " more";
  return text;
}

std::string listOfChoices(const std::vector<std::string>& choices) {
  std::string text;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    // For {"a", "b", "c"}, i = 1 adds ", " and i = 2 adds " or ". A single choice stands alone,
    // and an empty list gives "".
    if (i > 0) text += i + 1 == choices.size() ? " or " : ", ";
    text += choices[i];
  }
  return text;
}

void printUsage(const CommandSpec& spec, std::FILE* to) {
  std::fprintf(to, "usage: %s %s\n%s", spec.name, spec.synopsis, spec.details);
}

int reportError(const CommandSpec& spec, const std::string& message, int status) {
  std::fprintf(stderr, "%s: %s\n", spec.name, message.c_str());
  return status;
}

int parseArguments(const CommandSpec& spec, const std::vector<std::string>& args, CommandLine* out) {
  // "--" ends the options: every argument after it is positional, "--help" too.
  if (asksForHelp(spec, args)) {
    printUsage(spec, stdout);
    return kExitOk;
  }
  const std::string usage = std::string(" (usage: ") + spec.name + " " + spec.synopsis + ")";
  CommandLine cl;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // After "--", a lone "-", an empty argument or one not starting with '-' is positional.
    if (optionsEnded || a == "-" || a.empty() || a[0] != '-') {
      cl.positional.push_back(a);
    } else if (a == "--") {
      optionsEnded = true;
    } else if (a.compare(0, 2, "--") != 0) {
      return badArguments(spec, "unknown option " + a + usage);
    } else {
      // "--name value" or "--name=value"; the value is never empty.
      const std::size_t equals = a.find('=');
      // With no '=', substr(0, npos) keeps the whole argument.
      const std::string option = a.substr(0, equals);
      const std::string name = option.substr(2);
      if (std::find(spec.options.begin(), spec.options.end(), name) == spec.options.end()) {
        return badArguments(spec, "unknown option " + option + usage);
      }
      if (equals != std::string::npos) {
        cl.options[name] = a.substr(equals + 1);
      } else if (i + 1 < args.size()) {
        // The next argument is taken as it stands, even when it starts with '-'.
        cl.options[name] = args[++i];
      } else {
        // Creates an empty entry so the check below reports the missing value.
        cl.options[name].clear();
      }
      // Also catches "--name=" and an empty next argument. A repeated option keeps its last value.
      if (cl.options[name].empty()) return badArguments(spec, option + " needs a value");
    }
  }
  if (cl.positional.size() < spec.minPositional || cl.positional.size() > spec.maxPositional) {
    return badArguments(spec, "expected " + std::string(spec.synopsis));
  }
  *out = std::move(cl);
  return kRunCommand;
}

std::string counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

void appendItem(std::string* list, const std::string& item, const char* separator) {
  if (!list->empty()) *list += separator;
  *list += item;
}

}  // namespace ridgel::tools
