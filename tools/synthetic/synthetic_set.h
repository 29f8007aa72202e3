// A set of synthetic fingers with several impressions each, named the FVC
// way (finger 101 onwards, impression 1 onwards), for the CLI and tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "synthetic/impression.h"
#include "synthetic/master_print.h"

namespace ridgel::synth {

struct SetParams {
  int fingers = 5;
  int impressions = 4;
  std::uint64_t seed = 1;
  MasterParams master;
  ImpressionParams impression;
};

// Finger numbers start here, as in the FVC sets.
constexpr int kFirstFingerNumber = 101;

// The seed of finger f (0-based) and of its impression i (0-based).
std::uint64_t fingerSeed(std::uint64_t setSeed, int finger);
std::uint64_t impressionSeed(std::uint64_t setSeed, int finger, int impression);

// The name of the file of finger f and impression i (both 0-based):
// "101_1.pgm" for the first.
std::string printFileName(int finger, int impression);

// The prints of folder (FFF_I.pgm and FFF_I.bmp files, as the tools read
// them) whose names are not among the files this set writes, sorted by
// finger and impression. False with an error text when the folder cannot be
// read.
bool findPrintsNotInSet(const SetParams& params, const std::string& folder, std::vector<std::string>* names,
                        std::string* error);

// Writes FFF_I.pgm files into folder (which must exist), calling onWritten
// (when set) after each file, and keeps the folder's record of them. A file
// under one of the set's names is replaced only when an earlier run wrote it
// and it is unchanged; anything else there (the user's own file, a link, a
// FIFO) is refused, naming it, before anything is written. A print is
// replaced by a new file renamed over its name, so that another name of the
// earlier print (a hard link elsewhere) keeps its bytes. Prints nothing;
// false with an error text when refused or when a file cannot be written.
bool writeSyntheticSet(const SetParams& params, const std::string& folder, std::string* error,
                       const std::function<void()>& onWritten = {});

}  // namespace ridgel::synth
