// Writing a synthetic set of fingers and impressions.
#include "synthetic/synthetic_set.h"

#include "synthetic/random.h"

namespace ridgel::synth {

std::uint64_t fingerSeed(std::uint64_t setSeed, int finger) {
  return mixSeed(setSeed, 0x5F1D6E5ull, static_cast<std::uint64_t>(finger));
}

std::uint64_t impressionSeed(std::uint64_t setSeed, int finger, int impression) {
  return mixSeed(fingerSeed(setSeed, finger), 0x1A9E55ull, static_cast<std::uint64_t>(impression));
}

bool writeSyntheticSet(const SetParams& params, const std::string& folder, std::string* error,
                       const std::function<void()>& onWritten) {
  for (int f = 0; f < params.fingers; ++f) {
    const MasterPrint master = makeMasterPrint(params.master, fingerSeed(params.seed, f));
    for (int i = 0; i < params.impressions; ++i) {
      const Impression imp = makeImpression(master, params.impression, impressionSeed(params.seed, f, i));
      const std::string path = folder + "/" + std::to_string(kFirstFingerNumber + f) + "_" +
                               std::to_string(i + 1) + ".pgm";
      if (!tools::savePgm(path, imp.image, error)) return false;
      if (onWritten) onWritten();
    }
  }
  return true;
}

}  // namespace ridgel::synth
