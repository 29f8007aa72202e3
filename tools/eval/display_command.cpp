// ridgel-eval display: draws the template of a fingerprint image over the
// image into a 24-bit BMP; with --against, verifies a second print first and
// also draws what matched.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "common/api_support.h"
#include "common/file_writer.h"
#include "common/grey_image.h"
#include "common/template_file.h"
#include "eval/commands.h"
#include "ridgel/ridgel.h"

namespace ridgel::eval {

const tools::CommandSpec kDisplaySpec = {
    "ridgel-eval display",
    "IMAGE OUT.bmp [--res DPI] [--against IMAGE_OR_TEMPLATE]",
    "Draws IMAGE's minutiae (red, directions blue) and segments (green) into OUT.bmp, a 24-bit\n"
    "BMP (the only output format): a file named .bmp, or standard output (/dev/stdout), a\n"
    "descriptor (/dev/fd/N), a device or a FIFO, whatever its name; the lines display prints\n"
    "then go to standard error when the BMP goes to standard output. IMAGE is a binary PGM or\n"
    "an 8-bit palette BMP.\n"
    "  --res DPI       resolution of the images, 50..5000 (default 500)\n"
    "  --against FILE  verifies IMAGE against a second image or a template file first, prints\n"
    "                  the score and draws the minutiae and segments that matched in magenta\n"
    "Exit status: 0 written, 1 an input could not be read or used (or OUT.bmp not written; one\n"
    "the user may not write, or in a missing folder, is refused first), 2 bad arguments.\n",
    {"res", "against"},
    2,
    2};

namespace {

using tools::describeCode;

bool hasBmpExtension(const std::string& path) {
  const std::string ext = std::filesystem::path(path).extension().string();
  std::string lower(ext);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower == ".bmp";
}

// The template of an image file (extracted on `context`) or, when
// templateAllowed and the file is no image, the file's bytes, zero padded.
// A file that begins as an image ("P5" or "BM") is read as one, so its
// error is the image's own. Empty, with *error naming the file, on failure.
std::vector<std::uint8_t> templateOf(const std::string& path, int res, int context, bool templateAllowed,
                                     tools::GreyImage* image, std::string* error) {
  std::vector<std::uint8_t> bytes;
  // A template is at most kTemplateCapacity bytes: one byte more shows a
  // longer file, which is refused without reading the rest.
  const std::size_t othersAtMost = templateAllowed ? static_cast<std::size_t>(tools::kTemplateCapacity) + 1 : 0;
  if (!tools::readImageFileBytes(path, othersAtMost, &bytes, error)) return {};
  if (templateAllowed && !bytes.empty() && !tools::looksLikeImage(bytes)) {
    if (bytes.size() > static_cast<std::size_t>(tools::kTemplateCapacity)) {
      *error = path + ": neither a binary PGM, a BMP file nor a template (larger than any template, " +
               std::to_string(tools::kTemplateCapacity) + " bytes at most)";
      return {};
    }
    // A template cut short fails as an unreadable one (see loadTemplateFolder).
    if (tools::endsBeforeStatedLength(bytes.data(), bytes.size())) bytes.clear();
    return tools::paddedTemplate(std::move(bytes));
  }
  tools::GreyImage loaded;
  if (!tools::decodeImageFile(path, bytes, &loaded, error)) return {};
  std::vector<std::uint8_t> tpt(tools::kTemplateCapacity);
  int size = tools::kTemplateCapacity;
  const int q = RdExtract(loaded.pixels.data(), loaded.width, loaded.height, res, tpt.data(), &size, context);
  if (q < 0) {
    *error = path + ": extraction failed: " + describeCode(q);
    return {};
  }
  tpt.resize(static_cast<std::size_t>(std::clamp(size, 0, tools::kTemplateCapacity)));
  *image = std::move(loaded);
  return tools::paddedTemplate(std::move(tpt));
}

}  // namespace

int runDisplay(const std::vector<std::string>& args) {
  const tools::CommandSpec& spec = kDisplaySpec;
  tools::CommandLine cl;
  if (const int status = tools::parseArguments(spec, args, &cl); status != tools::kRunCommand) return status;
  std::string error;
  int res = 500;
  if (!cl.getInt("res", 500, tools::kMinResolution, tools::kMaxResolution, &res, &error)) return tools::badArguments(spec, error);
  const std::string& imagePath = cl.positional[0];
  const std::string& outPath = cl.positional[1];
  // A file is named .bmp; standard output, a descriptor, a device or a FIFO takes the BMP whatever its name.
  if (!hasBmpExtension(outPath) && !tools::isStreamTarget(outPath)) {
    return tools::badArguments(spec, outPath + ": only BMP output is written; name the file .bmp");
  }
  if (!tools::checkWritable(outPath, &error)) return tools::inputFailed(spec, error);
  // The BMP alone goes to standard output when it is the target; the report then goes to standard error.
  std::FILE* report = tools::goesToStandardOutput(outPath) ? stderr : stdout;
  tools::ContextSet contexts;
  if (contexts.open(1, &error) != RD_OK) return tools::inputFailed(spec, error);
  const int context = contexts.context(0);
  tools::GreyImage image;
  const std::vector<std::uint8_t> tpt = templateOf(imagePath, res, context, false, &image, &error);
  if (tpt.empty()) return tools::inputFailed(spec, error);
  printBanner("display", report);

  int displayContext = -1;
  if (cl.has("against")) {
    const std::string againstPath = cl.get("against", "");
    tools::GreyImage againstImage;
    const std::vector<std::uint8_t> other = templateOf(againstPath, res, context, true, &againstImage, &error);
    if (other.empty()) return tools::inputFailed(spec, error);
    // The displayed template goes first: the match's pairs index it. It was
    // just extracted, so a template that does not read is the other one.
    int score = 0;
    const int decision = RdVerify(tpt.data(), other.data(), &score, context);
    if (decision < 0) {
      return tools::inputFailed(spec, againstPath + ": not a template or image the library reads: RdVerify returned " +
                                          describeCode(decision));
    }
    std::fprintf(report, "score %d: %s\n", score, decision == RD_MATCH ? "match" : "no match");
    displayContext = context;
  }

  std::vector<std::uint8_t> rgb(image.pixels.size() * 3);
  const int code = RdBiometricDisplayRaw(tpt.data(), image.pixels.data(), image.width, image.height, res,
                                         rgb.data(), displayContext);
  if (code != RD_OK) {
    return tools::inputFailed(spec, imagePath + ": RdBiometricDisplayRaw returned " + describeCode(code));
  }
  if (!tools::saveRgbBmp(outPath, image.width, image.height, rgb, &error)) return tools::inputFailed(spec, error);
  std::fprintf(report, "wrote %s (%dx%d)\n", outPath.c_str(), image.width, image.height);
  return tools::kExitOk;
}

}  // namespace ridgel::eval
