// Prints the detector's NBIS-style error reports.
#include "nbis/report.h"

#include <cstdarg>
#include <cstdio>

namespace ridgel::nbis {

void lfs_report(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
}

}  // namespace ridgel::nbis
