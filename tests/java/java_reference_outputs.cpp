// Writes what the Java binding test compares against: two synthetic
// impressions of one finger as raw grey bytes, and what the C API makes of
// them (ISO templates, the first converted to ANSI, the verification and
// identification results and scores).
//   java_reference_outputs OUTDIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/file_writer.h"
#include "common/grey_image.h"
#include "ridgel/ridgel.h"
#include "synthetic/synthetic_set.h"

namespace {

using ridgel::tools::GreyImage;

bool writeBytes(const std::string& path, const unsigned char* data, size_t size) {
  std::string error;
  // The error text is dropped, and the caller reports which file failed.
  return ridgel::tools::writeFileBytes(path, data, size, &error);
}

// Returns false, so that callers can write return fail(...).
bool fail(const std::string& what) {
  std::fprintf(stderr, "java_reference_outputs: %s\n", what.c_str());
  return false;
}

bool run(const std::string& dir) {
  // The folder is this program's own: made afresh, so that the set is written whatever an earlier build left.
  std::error_code made;
  // create_directories overwrites the error code that remove_all set, so only a failure to create
  // the folder is reported.
  std::filesystem::remove_all(dir, made);
  std::filesystem::create_directories(dir, made);
  if (made) return fail("cannot make " + dir);
  // One finger and two impressions give the files 101_1 and 101_2 that the loop reads.
  ridgel::synth::SetParams params;
  params.fingers = 1;
  params.impressions = 2;
  params.seed = 7;
  std::string error;
  if (!ridgel::synth::writeSyntheticSet(params, dir, &error)) return fail(error);
  if (RdInitialize() != RD_OK) return fail("RdInitialize");

  std::ofstream summary(dir + "/reference.txt");
  std::vector<std::vector<unsigned char>> templates;
  for (int i = 1; i <= 2; ++i) {
    const std::string name = dir + "/101_" + std::to_string(i);
    std::vector<std::uint8_t> file;
    GreyImage image;
    // A file is read only up to 1 << 24 bytes.
    if (!ridgel::tools::readFileBytes(name + ".pgm", 1 << 24, &file, &error) ||
        !ridgel::tools::decodePgm(file.data(), file.size(), &image, &error)) {
      return fail(error);
    }
    std::vector<unsigned char> tpt(4096);
    int size = static_cast<int>(tpt.size());
    const int quality = RdExtractEx(image.pixels.data(), image.width, image.height, 500, tpt.data(), &size, 0,
                                    RD_TEMPLATE_ISO);
    if (quality < 0) return fail("RdExtractEx " + std::to_string(quality));
    // Trimmed to the length RdExtractEx reported, so the .iso file and later calls get only the
    // template bytes.
    tpt.resize(static_cast<size_t>(size));
    templates.push_back(tpt);
    const std::string print = dir + "/print" + std::to_string(i);
    if (!writeBytes(print + ".gray", image.pixels.data(), image.pixels.size()) ||
        !writeBytes(print + ".iso", tpt.data(), tpt.size())) {
      return fail("cannot write " + print);
    }
    summary << "print" << i << ' ' << image.width << ' ' << image.height << ' ' << quality << '\n';
  }
  std::vector<unsigned char> ansi(4096);
  int ansiSize = static_cast<int>(ansi.size());
  // Only the first ISO template is converted to ANSI.
  if (RdConvertTemplate(templates[0].data(), ansi.data(), &ansiSize, 0, RD_TEMPLATE_ANSI) != RD_OK) {
    return fail("RdConvertTemplate");
  }
  if (!writeBytes(dir + "/print1.ansi", ansi.data(), static_cast<size_t>(ansiSize))) return fail("ansi");
  int score = 0;
  const int verified = RdVerify(templates[0].data(), templates[1].data(), &score, 0);
  summary << "verify " << verified << ' ' << score << '\n';
  // The prepare code is not checked; RdIdentify compares template 2 against the prepared template
  // 1, and score is reused.
  RdIdentifyPrepare(templates[0].data(), 0);
  const int identified = RdIdentify(templates[1].data(), &score, 0);
  summary << "identify " << identified << ' ' << score << '\n';
  RdFinalize();
  // The stream's state is false if any summary write failed.
  return static_cast<bool>(summary);
}

}  // namespace

// Exit status 2 for wrong usage, 1 for any failure in run.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: java_reference_outputs OUTDIR\n");
    return 2;
  }
  return run(argv[1]) ? 0 : 1;
}
