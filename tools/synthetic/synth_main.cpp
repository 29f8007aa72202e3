// ridgel-synth: writes synthetic fingerprints (several impressions of
// several fingers) as FFF_I.pgm files, deterministic from a seed.
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "synthetic/synthetic_set.h"

namespace {

void usage() {
  std::fprintf(stderr,
               "usage: ridgel-synth OUTDIR [--fingers N] [--impressions N] [--seed S] [--size WxH] [--period P]\n"
               "  defaults: 5 fingers, 4 impressions, seed 1, size 300x400, ridge period 9 pixels (500 dpi)\n");
}

bool parseInt(const char* text, int lo, int hi, int* out) {
  char* end = nullptr;
  const std::int64_t v = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0' || v < lo || v > hi) return false;
  *out = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ridgel::synth;
  SetParams params;
  std::string outDir;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    bool ok = true;
    if (a == "--fingers" && value != nullptr) {
      ok = parseInt(value, 1, 9000, &params.fingers);
      ++i;
    } else if (a == "--impressions" && value != nullptr) {
      ok = parseInt(value, 1, 1000, &params.impressions);
      ++i;
    } else if (a == "--seed" && value != nullptr) {
      char* end = nullptr;
      params.seed = std::strtoull(value, &end, 10);
      ok = end != value && *end == '\0';
      ++i;
    } else if (a == "--size" && value != nullptr) {
      int w = 0, h = 0;
      const char* x = std::strchr(value, 'x');
      ok = x != nullptr && parseInt(std::string(value, x).c_str(), kMinPrintSide, kMaxPrintSide, &w) &&
           parseInt(x + 1, kMinPrintSide, kMaxPrintSide, &h);
      params.master.width = w;
      params.master.height = h;
      ++i;
    } else if (a == "--period" && value != nullptr) {
      char* end = nullptr;
      params.master.ridgePeriod = std::strtod(value, &end);
      ok = end != value && *end == '\0' && params.master.ridgePeriod >= kMinRidgePeriod &&
           params.master.ridgePeriod <= kMaxRidgePeriod;
      ++i;
    } else if (a.rfind("--", 0) != 0 && outDir.empty()) {
      outDir = a;
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "ridgel-synth: bad argument %s\n", a.c_str());
      usage();
      return 2;
    }
  }
  if (outDir.empty()) {
    usage();
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  if (ec) {
    std::fprintf(stderr, "ridgel-synth: cannot create %s: %s\n", outDir.c_str(), ec.message().c_str());
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  std::string error;
  if (!writeSyntheticSet(params, outDir, &error)) {
    std::fprintf(stderr, "ridgel-synth: %s\n", error.c_str());
    return 1;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("ridgel-synth: %d fingers x %d impressions (%dx%d, period %.1f px, seed %" PRIu64 ") written to %s in %.2f s\n",
              params.fingers, params.impressions, params.master.width, params.master.height,
              params.master.ridgePeriod, params.seed, outDir.c_str(), seconds);
  return 0;
}
