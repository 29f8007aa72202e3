// The detector's error reports: NBIS's messages, printed to standard error.
#pragma once

namespace ridgel::nbis {

// Writes the formatted message to standard error as it stands (the format
// carries NBIS's "ERROR : routine : ..." wording and its own newline).
void lfs_report(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace ridgel::nbis
