// ridgel-eval display: draws the template of a fingerprint image over the
// image into a 24-bit BMP; with --against, verifies a second print first and
// also draws what matched.
#include <algorithm>
#include <cstdio>

#include "common/api_support.h"
#include "common/grey_image.h"
#include "eval/command_line.h"
#include "eval/commands.h"
#include "ridgel/ridgel.h"

namespace ridgel::eval {

namespace {

using tools::describeCode;

// The template of an image file (extracted on `context`) or the bytes of a
// template file, zero padded. Empty, with a message printed, on failure.
std::vector<std::uint8_t> templateOf(const std::string& path, int res, int context,
                                     tools::GreyImage* image) {
  std::string error;
  tools::GreyImage loaded;
  if (tools::loadImageFile(path, &loaded, &error)) {
    std::vector<std::uint8_t> tpt(tools::kTemplateCapacity);
    int size = tools::kTemplateCapacity;
    const int q = RdExtract(loaded.pixels.data(), loaded.width, loaded.height, res, tpt.data(), &size, context);
    if (q < 0) {
      std::fprintf(stderr, "%s: RdExtract returned %s\n", path.c_str(), describeCode(q).c_str());
      return {};
    }
    tpt.resize(static_cast<std::size_t>(std::clamp(size, 0, tools::kTemplateCapacity)));
    if (image != nullptr) *image = std::move(loaded);
    return tools::paddedTemplate(std::move(tpt));
  }
  std::vector<std::uint8_t> bytes;
  std::string fileError;
  if (image == nullptr && tools::readFileBytes(path, tools::kTemplateCapacity, &bytes, &fileError)) {
    return tools::paddedTemplate(std::move(bytes));
  }
  std::fprintf(stderr, "%s\n", error.c_str());
  return {};
}

}  // namespace

int runDisplay(const std::vector<std::string>& args) {
  CommandLine cl;
  std::string error;
  int res = 500;
  if (!parseCommandLine(args, {"res", "against"}, &cl, &error) ||
      !cl.getInt("res", 500, 1, 10000, &res, &error)) {
    std::fprintf(stderr, "ridgel-eval display: %s\n", error.c_str());
    return 2;
  }
  if (cl.positional.size() != 2) {
    std::fprintf(stderr, "ridgel-eval display: expected IMAGE OUT.bmp\n");
    return 2;
  }
  printBanner("display");
  tools::ContextSet contexts;
  if (contexts.open(1, &error) != 0) {
    std::fprintf(stderr, "ridgel-eval display: %s\n", error.c_str());
    return 1;
  }
  const int context = contexts.context(0);
  tools::GreyImage image;
  const std::vector<std::uint8_t> tpt = templateOf(cl.positional[0], res, context, &image);
  if (tpt.empty()) return 2;

  int displayContext = -1;
  if (cl.has("against")) {
    const std::vector<std::uint8_t> other = templateOf(cl.get("against", ""), res, context, nullptr);
    if (other.empty()) return 2;
    // The displayed template goes first: the match's pairs index it.
    int score = 0;
    const int decision = RdVerify(tpt.data(), other.data(), &score, context);
    if (decision < 0) {
      std::fprintf(stderr, "RdVerify returned %s\n", describeCode(decision).c_str());
      return 1;
    }
    std::printf("score %d: %s\n", score, decision == RD_MATCH ? "match" : "no match");
    displayContext = context;
  }

  std::vector<std::uint8_t> rgb(image.pixels.size() * 3);
  const int code = RdBiometricDisplayRaw(tpt.data(), image.pixels.data(), image.width, image.height, res,
                                         rgb.data(), displayContext);
  if (code != RD_OK) {
    std::fprintf(stderr, "RdBiometricDisplayRaw returned %s\n", describeCode(code).c_str());
    return 1;
  }
  if (!tools::saveRgbBmp(cl.positional[1], image.width, image.height, rgb, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::printf("wrote %s (%dx%d)\n", cl.positional[1].c_str(), image.width, image.height);
  return 0;
}

}  // namespace ridgel::eval
