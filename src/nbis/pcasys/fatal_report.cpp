// Prints the classifier's fatal-error reports.
#include "nbis/pcasys/fatal_report.h"

#include <cstdio>

namespace ridgel::nbis {

void fatal_report(const char* name, const char* text, const char* detail) {
  // Flushing standard output first puts any pending normal output ahead of the report.
  std::fflush(stdout);
  // A null name prints as empty, so the line still starts "ERROR: ".
  if (name == nullptr) name = "";
  if (text == nullptr) {
    std::fprintf(stderr, "ERROR: %s\n", name);
  } else if (detail == nullptr) {
    std::fprintf(stderr, "ERROR: %s: %s\n", name, text);
  } else {
    std::fprintf(stderr, "ERROR: %s: %s: %s\n", name, text, detail);
  }
  std::fflush(stderr);
}

}  // namespace ridgel::nbis
