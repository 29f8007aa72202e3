// ridgel-synth: writes synthetic fingerprints (several impressions of
// several fingers) as FFF_I.pgm files, deterministic from a seed.
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "common/command_line.h"
#include "common/progress.h"
#include "common/standard_output.h"
#include "synthetic/synthetic_set.h"

namespace {

using ridgel::tools::CommandLine;
using ridgel::tools::CommandSpec;

// The ranges in this help text are written by hand: readOptions checks fingers and impressions
// against the same literal numbers and the sides and period against the kMin/kMax constants, so a
// changed limit must change in both places.
const CommandSpec kSynthSpec = {
    "ridgel-synth",
    "OUTDIR [--fingers N] [--impressions N] [--seed S] [--size WxH] [--period P]",
    "Writes N fingers x N impressions of synthetic fingerprints into OUTDIR as FFF_I.pgm (fingers\n"
    "101 onwards), the same files for the same options. A print an earlier run wrote into OUTDIR\n"
    "under one of this run's names is replaced (OUTDIR/.ridgel-synth-prints records them); any\n"
    "other file under those names (one made or changed by hand, a link, a FIFO) is refused before\n"
    "anything is written, and so is an OUTDIR that holds any other FFF_I.pgm or FFF_I.bmp print.\n"
    "  --fingers N       1..9000 (default 5)\n"
    "  --impressions N   1..1000 (default 4)\n"
    "  --seed S          0..18446744073709551615 (default 1)\n"
    "  --size WxH        sides 64..4096 pixels (default 300x400)\n"
    "  --period P        ridge period 5..20 pixels (default 9: 500 dpi)\n"
    "Progress goes to standard error when it is a terminal.\n"
    "Exit status: 0 written, 1 OUTDIR holds other prints or files, or a file or the report could\n"
    "not be written, 2 bad arguments.\n",
    {"fingers", "impressions", "seed", "size", "period"},
    1,
    1};

// The range is checked on the 64-bit value before the narrowing cast to int, so an out-of-range
// number is refused rather than wrapped.
bool parseSide(const std::string& text, int* side) {
  std::uint64_t v = 0;
  if (!ridgel::tools::readWholeNumber(text, &v) || v < ridgel::synth::kMinPrintSide ||
      v > ridgel::synth::kMaxPrintSide) {
    return false;
  }
  *side = static_cast<int>(v);
  return true;
}

// A ridge period: plain digits, with a fraction after one point or not ("9", "8.5").
bool parsePeriod(const std::string& text, double* period) {
  // readWholeNumber only checks the digits before the point, and after it when there is one; the
  // value comes from strtod over the whole text, so "8.5" passes as "8" and "5" and reads as 8.5.
  const std::size_t point = text.find('.');
  std::uint64_t ignored = 0;
  if (!ridgel::tools::readWholeNumber(text.substr(0, point), &ignored)) return false;
  if (point != std::string::npos && !ridgel::tools::readWholeNumber(text.substr(point + 1), &ignored)) return false;
  *period = std::strtod(text.c_str(), nullptr);
  return true;
}

// Reads the options into params; false with a one-line error.
bool readOptions(const CommandLine& cl, ridgel::synth::SetParams* params, std::string* error) {
  using namespace ridgel::synth;
  // Each call gets the value already in params as its default, so an absent option keeps
  // SetParams' 5 fingers or 4 impressions.
  if (!cl.getInt("fingers", params->fingers, 1, 9000, &params->fingers, error) ||
      !cl.getInt("impressions", params->impressions, 1, 1000, &params->impressions, error)) {
    return false;
  }
  // Without --seed the default of 1 stays; any value in the full 64-bit range is accepted.
  if (cl.has("seed")) {
    const std::string text = cl.get("seed", "");
    if (!ridgel::tools::readWholeNumber(text, &params->seed)) {
      *error = "--seed needs a whole number in 0..18446744073709551615, not '" + text + "'";
      return false;
    }
  }
  if (cl.has("size")) {
    const std::string text = cl.get("size", "");
    // The text is split at its first 'x': "300x400" gives sides 300 and 400. Width is stored
    // before height is parsed, so a bad height leaves params half changed, which does no harm
    // because the caller stops on false.
    const std::size_t x = text.find('x');
    if (x == std::string::npos || !parseSide(text.substr(0, x), &params->master.width) ||
        !parseSide(text.substr(x + 1), &params->master.height)) {
      *error = "--size needs WxH with sides in " + std::to_string(kMinPrintSide) + ".." +
               std::to_string(kMaxPrintSide) + ", not '" + text + "'";
      return false;
    }
  }
  if (cl.has("period")) {
    const std::string text = cl.get("period", "");
    double period = 0;
    if (!parsePeriod(text, &period) || !(period >= kMinRidgePeriod && period <= kMaxRidgePeriod)) {
      *error = "--period needs a number of pixels in 5..20, not '" + text + "'";
      return false;
    }
    params->master.ridgePeriod = period;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ridgel::synth;
  namespace tools = ridgel::tools;
  const CommandSpec& spec = kSynthSpec;
  tools::checkStandardOutputAtExit(spec.name);
  CommandLine cl;
  // Any status other than kRunCommand ends the program with that status as its exit code.
  if (const int status = tools::parseArguments(spec, {argv + 1, argv + argc}, &cl); status != tools::kRunCommand) {
    return status;
  }
  SetParams params;
  std::string error;
  if (!readOptions(cl, &params, &error)) return tools::badArguments(spec, error);
  const std::string& outDir = cl.positional[0];
  std::error_code ec;
  // An existing folder is no error for create_directories; a path that exists as something else,
  // or cannot be made, is.
  std::filesystem::create_directories(outDir, ec);
  if (ec) return tools::inputFailed(spec, "cannot create " + outDir + ": " + ec.message());
  // A folder that looked like one set but held prints of two runs would be
  // matched as one: refuse prints this run would not replace.
  std::vector<std::string> others;
  // This check runs before writeSyntheticSet, so a folder with foreign prints is refused with
  // nothing written.
  if (!findPrintsNotInSet(params, outDir, &others, &error)) return tools::inputFailed(spec, error);
  if (!others.empty()) {
    return tools::inputFailed(spec, outDir + " holds prints this run does not write (" +
                                        tools::firstNames(others, 3) + "): use an empty folder");
  }
  // The clock starts after the checks, so the reported seconds cover generating and writing alone.
  const auto start = std::chrono::steady_clock::now();
  {
    // The total matches the onWritten calls, one per file; the block ends the Progress before the
    // time is taken and the summary printed.
    tools::Progress progress(spec.name, static_cast<std::size_t>(params.fingers) * params.impressions);
    if (!writeSyntheticSet(params, outDir, &error, [&progress] { progress.advance(); })) {
      return tools::inputFailed(spec, error);
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The period prints with one decimal, so 9 shows as 9.0 and 8.5 as 8.5.
  std::printf("ridgel-synth: %s x %s (%dx%d, period %.1f px, seed %" PRIu64 ") written to %s in %.2f s\n",
              tools::counted(static_cast<std::size_t>(params.fingers), "finger", "fingers").c_str(),
              tools::counted(static_cast<std::size_t>(params.impressions), "impression", "impressions").c_str(),
              params.master.width, params.master.height,
              params.master.ridgePeriod, params.seed, outDir.c_str(), seconds);
  return tools::kExitOk;
}
