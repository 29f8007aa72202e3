// ridgel-eval extract: every FFF_I image of a folder becomes a template file,
// on one library context per thread, with quality, minutiae and timing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <numeric>
#include <system_error>

#include "common/api_support.h"
#include "common/grey_image.h"
#include "common/sample_files.h"
#include "eval/command_line.h"
#include "eval/commands.h"
#include "eval/metrics.h"
#include "eval/parallel.h"
#include "ridgel/ridgel.h"

namespace ridgel::eval {

namespace {

using Clock = std::chrono::steady_clock;
using tools::describeCode;

struct ExtractRecord {
  int code = 0;           // RdExtractEx result, or 0 when the image did not load
  bool loaded = false;
  std::string loadError;
  int width = 0, height = 0;
  int minutiae = -1;      // -1: unknown
  int extractorQuality = -1;  // the extractor's quality score 0..100, -1: unknown
  double ms = 0.0;        // time inside RdExtractEx
  std::string writeError;
};

// The library's own formats without a quality byte (0, 1 and 2) come out
// of format 3, which has one, unchanged by a conversion.
bool ownFormat(int format) {
  return format == RD_TEMPLATE_DEFAULT || format == RD_TEMPLATE_FORMAT1 ||
         format == RD_TEMPLATE_FORMAT2 || format == RD_TEMPLATE_FORMAT3;
}

// Offset of the quality byte of a format-3 template.
constexpr std::size_t kFormat3QualityByte = 3;

// Extracts one image on one context and writes its template file. The
// library's own formats are extracted in format 3, which keeps the
// extractor's quality score, then converted into the requested one; the
// classic, ISO and ANSI records carry the score themselves.
ExtractRecord extractOne(const tools::SampleFile& sample, const std::string& outDir, int res,
                         int format, int context) {
  ExtractRecord rec;
  tools::GreyImage image;
  if (!tools::loadImageFile(sample.path, &image, &rec.loadError)) return rec;
  rec.loaded = true;
  rec.width = image.width;
  rec.height = image.height;

  const bool viaFormat3 = ownFormat(format);
  std::vector<std::uint8_t> extracted(tools::kTemplateCapacity);
  int size = tools::kTemplateCapacity;
  const Clock::time_point start = Clock::now();
  rec.code = RdExtractEx(image.pixels.data(), image.width, image.height, res, extracted.data(),
                         &size, context, viaFormat3 ? RD_TEMPLATE_FORMAT3 : format);
  rec.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  const std::string outPath = outDir + "/" + sample.stem + "." + kTemplateExtension;
  if (rec.code < 0) {
    std::error_code ec;
    std::filesystem::remove(outPath, ec);  // no stale template from an earlier run
    return rec;
  }
  extracted.resize(static_cast<std::size_t>(std::clamp(size, 0, tools::kTemplateCapacity)));
  if (viaFormat3 && extracted.size() > kFormat3QualityByte) {
    rec.extractorQuality = extracted[kFormat3QualityByte];
  }
  std::vector<std::uint8_t> padded = tools::paddedTemplate(extracted);

  std::vector<std::uint8_t> tpt = extracted;
  if (viaFormat3 && format != RD_TEMPLATE_FORMAT3) {
    tpt.assign(tools::kTemplateCapacity, 0);
    int tptSize = tools::kTemplateCapacity;
    const int converted = RdConvertTemplate(padded.data(), tpt.data(), &tptSize, context, format);
    if (converted != RD_OK) {
      rec.code = converted;
      std::error_code ec;
      std::filesystem::remove(outPath, ec);
      return rec;
    }
    tpt.resize(static_cast<std::size_t>(std::clamp(tptSize, 0, tools::kTemplateCapacity)));
  }
  tools::writeFileBytes(outPath, tpt.data(), tpt.size(), &rec.writeError);

  // The minutia count comes from the template as an ISO record.
  std::vector<std::uint8_t> iso(tools::kTemplateCapacity);
  int isoSize = tools::kTemplateCapacity;
  int recordQuality = -1;
  if (RdConvertTemplate(padded.data(), iso.data(), &isoSize, context, RD_TEMPLATE_ISO) == RD_OK) {
    tools::readRecordSummary(iso.data(), static_cast<std::size_t>(std::clamp(isoSize, 0, tools::kTemplateCapacity)),
                             &rec.minutiae, &recordQuality);
  }
  if (!viaFormat3) rec.extractorQuality = recordQuality;
  return rec;
}

}  // namespace

int runExtract(const std::vector<std::string>& args) {
  CommandLine cl;
  std::string error;
  int res = 500, format = 0, threads = 0;
  if (!parseCommandLine(args, {"res", "format", "threads"}, &cl, &error) ||
      !cl.getInt("res", 500, 1, 10000, &res, &error) ||
      !cl.getInt("format", 0, -1000, 1000, &format, &error) ||
      !cl.getInt("threads", 0, 0, 1024, &threads, &error)) {
    std::fprintf(stderr, "ridgel-eval extract: %s\n", error.c_str());
    return 2;
  }
  if (cl.positional.size() != 2) {
    std::fprintf(stderr, "usage: ridgel-eval extract DIR OUTDIR [--res DPI] [--format N] [--threads N]\n");
    return 2;
  }
  const std::string inDir = cl.positional[0], outDir = cl.positional[1];
  std::vector<tools::SampleFile> samples;
  if (!tools::listSampleFiles(inDir, {"pgm", "bmp"}, &samples, &error)) {
    std::fprintf(stderr, "ridgel-eval extract: %s\n", error.c_str());
    return 2;
  }
  if (samples.empty()) {
    std::fprintf(stderr, "ridgel-eval extract: no FFF_I.pgm or FFF_I.bmp images in %s\n", inDir.c_str());
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  if (ec) {
    std::fprintf(stderr, "ridgel-eval extract: cannot create %s: %s\n", outDir.c_str(), ec.message().c_str());
    return 2;
  }
  threads = std::min(tools::resolveThreadCount(threads), static_cast<int>(samples.size()));
  tools::ContextSet contexts;
  if (contexts.open(threads, &error) != RD_OK) {
    std::fprintf(stderr, "ridgel-eval extract: %s\n", error.c_str());
    return 1;
  }
  printBanner("extract");
  std::printf("images: %zu in %s, resolution %d dpi, format %d, threads %d\n", samples.size(),
              inDir.c_str(), res, format, threads);

  std::vector<ExtractRecord> records(samples.size());
  WorkCounter work(samples.size());
  const Clock::time_point start = Clock::now();
  runOnWorkers(threads, [&](int w) {
    std::size_t i = 0;
    while (work.next(&i)) records[i] = extractOne(samples[i], outDir, res, format, contexts.context(w));
  });
  const double wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();

  std::printf("\n%-12s %9s %7s %8s %8s %9s\n", "image", "size", "class", "quality", "minutiae", "ms");
  std::vector<double> times;
  std::vector<double> minutiae;
  std::map<int, int> classes;
  std::map<int, int> failureCodes;
  std::vector<std::string> failedLines;
  int loadFailures = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const ExtractRecord& r = records[i];
    const std::string& name = samples[i].stem;
    if (!r.loaded) {
      ++loadFailures;
      std::printf("%-12s not read: %s\n", name.c_str(), r.loadError.c_str());
      failedLines.push_back(name + " unreadable");
      continue;
    }
    const std::string size = std::to_string(r.width) + "x" + std::to_string(r.height);
    times.push_back(r.ms);
    if (r.code < 0) {
      ++failureCodes[r.code];
      std::printf("%-12s %9s  failed: %s  (%.2f ms)\n", name.c_str(), size.c_str(),
                  describeCode(r.code).c_str(), r.ms);
      failedLines.push_back(name + " " + std::to_string(r.code));
      continue;
    }
    ++classes[r.code];
    if (r.minutiae >= 0) minutiae.push_back(r.minutiae);
    std::printf("%-12s %9s %7d %8s %8s %9.2f%s%s\n", name.c_str(), size.c_str(), r.code,
                r.extractorQuality >= 0 ? std::to_string(r.extractorQuality).c_str() : "?",
                r.minutiae >= 0 ? std::to_string(r.minutiae).c_str() : "?", r.ms,
                r.writeError.empty() ? "" : "  NOT WRITTEN: ", r.writeError.c_str());
  }

  // The failed list lets the match command count these samples as rejected.
  std::string failedText;
  for (const std::string& line : failedLines) failedText += line + "\n";
  tools::writeFileBytes(outDir + "/" + kFailedListName,
                        reinterpret_cast<const std::uint8_t*>(failedText.data()), failedText.size(), &error);

  const int extracted = static_cast<int>(samples.size()) - loadFailures -
                        std::accumulate(failureCodes.begin(), failureCodes.end(), 0,
                                        [](int s, const auto& kv) { return s + kv.second; });
  std::printf("\nsummary: %zu images, %d templates written to %s, %zu failed\n", samples.size(),
              extracted, outDir.c_str(), failedLines.size());
  std::printf("  quality class: low %d, medium %d, high %d\n", classes[RD_QUALITY_LOW],
              classes[RD_QUALITY_MEDIUM], classes[RD_QUALITY_HIGH]);
  for (const auto& [code, count] : failureCodes) {
    std::printf("  failed with %s: %d\n", describeCode(code).c_str(), count);
  }
  if (loadFailures > 0) std::printf("  unreadable images: %d\n", loadFailures);
  if (!minutiae.empty()) {
    std::sort(minutiae.begin(), minutiae.end());
    std::printf("  minutiae per template: mean %.1f, median %.0f, min %.0f, max %.0f\n",
                std::accumulate(minutiae.begin(), minutiae.end(), 0.0) / minutiae.size(),
                quantile(minutiae, 0.5), minutiae.front(), minutiae.back());
  }
  if (!times.empty()) {
    std::sort(times.begin(), times.end());
    std::printf("  extraction time per image: median %.2f ms, mean %.2f ms, p95 %.2f ms\n",
                quantile(times, 0.5), std::accumulate(times.begin(), times.end(), 0.0) / times.size(),
                quantile(times, 0.95));
  }
  std::printf("  wall time %.2f s, %.1f images/s on %d threads\n", wallSeconds,
              wallSeconds > 0 ? samples.size() / wallSeconds : 0.0, threads);
  if (threads > 1) {
    std::printf("  (times per image were taken with %d extractions running at once; --threads 1 gives one-core times)\n",
                threads);
  }
  return extracted > 0 ? 0 : 1;
}

}  // namespace ridgel::eval
