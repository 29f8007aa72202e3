// Writing a synthetic set of fingers and impressions.
#include "synthetic/synthetic_set.h"

#include <filesystem>

#include "common/command_line.h"
#include "common/file_writer.h"
#include "common/grey_image.h"
#include "common/sample_files.h"
#include "synthetic/print_record.h"
#include "synthetic/random.h"

namespace ridgel::synth {

// The seed depends only on the set seed and the finger's own index, never on the counts, so the
// same seed gives fingers 101 onwards the same seeds whatever --fingers is.
std::uint64_t fingerSeed(std::uint64_t setSeed, int finger) {
  return mixSeed(setSeed, 0x5F1D6E5ull, static_cast<std::uint64_t>(finger));
}

std::uint64_t impressionSeed(std::uint64_t setSeed, int finger, int impression) {
  // Mixed from the finger's seed, so impression i of finger f keeps its seed whatever the number
  // of impressions.
  return mixSeed(fingerSeed(setSeed, finger), 0x1A9E55ull, static_cast<std::uint64_t>(impression));
}

// Both indexes are 0-based: finger 2, impression 3 gives "103_4.pgm".
std::string printFileName(int finger, int impression) {
  return std::to_string(kFirstFingerNumber + finger) + "_" + std::to_string(impression + 1) + ".pgm";
}

bool findPrintsNotInSet(const SetParams& params, const std::string& folder, std::vector<std::string>* names,
                        std::string* error) {
  std::vector<tools::SampleFile> files;
  if (!tools::listSampleFiles(folder, {"pgm", "bmp"}, &files, error)) return false;
  names->clear();
  for (const tools::SampleFile& file : files) {
    const std::string name = std::filesystem::path(file.path).filename().string();
    // Comparing the whole name as well lists a file such as "101_1.bmp", whose numbers are in the
    // set but whose name this run never writes.
    const int f = file.finger - kFirstFingerNumber, i = file.impression - 1;
    const bool inSet = f >= 0 && f < params.fingers && i >= 0 && i < params.impressions && name == printFileName(f, i);
    if (!inSet) names->push_back(name);
  }
  return true;
}

bool writeSyntheticSet(const SetParams& params, const std::string& folder, std::string* error,
                       const std::function<void()>& onWritten) {
  // Every name the set writes is checked before anything is written.
  PrintRecord record;
  if (!record.load(folder, error)) return false;
  std::vector<std::string> refused;
  std::string firstReason;
  // Every name is checked before begin, and only the first refusal's reason is kept, so one
  // message names it and counts the rest.
  for (int f = 0; f < params.fingers; ++f) {
    for (int i = 0; i < params.impressions; ++i) {
      std::string why;
      if (record.mayReplace(printFileName(f, i), &why)) continue;
      if (refused.empty()) firstReason = why;
      refused.push_back(printFileName(f, i));
    }
  }
  if (!refused.empty()) {
    *error = "nothing written: " + firstReason;
    if (refused.size() > 1) {
      *error += " (" + tools::counted(refused.size(), "file", "files") + " under this run's names refused: " +
                tools::firstNames(refused, 3) + ")";
    }
    *error += "; move " + std::string(refused.size() > 1 ? "them" : "it") + " away or use an empty folder";
    return false;
  }
  if (!record.begin(error)) return false;
  for (int f = 0; f < params.fingers; ++f) {
    const MasterPrint master = makeMasterPrint(params.master, fingerSeed(params.seed, f));
    for (int i = 0; i < params.impressions; ++i) {
      const Impression imp = makeImpression(master, params.impression, impressionSeed(params.seed, f, i));
      const std::vector<std::uint8_t> bytes = tools::encodePgm(imp.image);
      const std::string name = printFileName(f, i);
      // The print is recorded before its file is written, so a run stopped mid-write leaves that
      // name in the record and a later run may replace it.
      if (!record.add(name, bytes, error) ||
          !tools::writeOwnFileBytes(folder + "/" + name, bytes.data(), bytes.size(), error)) {
        return false;
      }
      if (onWritten) onWritten();
    }
  }
  // A return before this line skips finish, leaving the record as begin and add wrote it.
  return record.finish(error);
}

}  // namespace ridgel::synth
