// NBIS's fatal-error report in a form that returns: the classifier's file
// readers and stages report through it and then fail with a code.
#pragma once

namespace ridgel::nbis {

// Flushes standard output, writes "ERROR: name", "ERROR: name: text" or
// "ERROR: name: text: detail" (the parts that are not null) and a newline to
// standard error, flushes it and returns.
void fatal_report(const char* name, const char* text, const char* detail);

}  // namespace ridgel::nbis
