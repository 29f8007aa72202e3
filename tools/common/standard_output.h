// The tools' standard output at exit: a report that could not be written
// whole (a full device, a closed descriptor) or whose close failed makes the
// run fail with a line on standard error, as standard command-line tools do.
#pragma once

namespace ridgel::tools {

// Call first in main; name begins the error line ("ridgel-eval"). A later
// call, once a command of the tool is known, only changes the name
// ("ridgel-eval extract").
// From then on stdout writes through a stream that keeps the reason of the
// first write that failed. At exit, flushes std::cout and stdout and closes
// the standard output. When anything written there was lost, prints
// "<name>: cannot write the standard output: <reason>" on standard error
// and ends the process with kExitFailed, whatever main returned. A
// standard output closed at the call is replaced by a descriptor that
// refuses writes, so that no file the tool opens later takes its number.
void checkStandardOutputAtExit(const char* name);

}  // namespace ridgel::tools
