// ridgel-eval extract: every FFF_I image of a folder becomes a template file,
// on one library context per thread, with quality, minutiae and timing.
// Each image's row is printed as soon as it and the rows before it are done.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <numeric>
#include <system_error>

#include "common/api_support.h"
#include "common/file_writer.h"
#include "common/grey_image.h"
#include "common/progress.h"
#include "common/sample_files.h"
#include "eval/commands.h"
#include "eval/metrics.h"
#include "eval/parallel.h"
#include "ridgel/ridgel.h"

namespace ridgel::eval {

const tools::CommandSpec kExtractSpec = {
    "ridgel-eval extract",
    "DIR OUTDIR [--res DPI] [--format N] [--quality-score kept|always] [--threads N]",
    "Extracts every FFF_I.pgm (binary PGM) or FFF_I.bmp (8-bit palette) image of DIR into\n"
    "OUTDIR/FFF_I.tpt, one row per image (quality class, the extractor's quality score 0..100,\n"
    "minutiae, milliseconds), then a summary. Images without a template (not read, not extracted\n"
    "or not written) are listed in OUTDIR/failed.txt, which match scores as rejections.\n"
    "A template of OUTDIR left by an earlier run is replaced, or deleted when its image has none\n"
    "this time (only a regular file is deleted; a symbolic link there is left and fails the\n"
    "run). One whose new template could not be written is kept, and failed.txt lists its image,\n"
    "so that match leaves it out; when failed.txt cannot be written either (a full disk), it is\n"
    "kept as FFF_I.tpt.earlier, which match does not read. Other files of OUTDIR, such as\n"
    "templates of images no longer in DIR, are left as they are (and match reads them: extract\n"
    "a new set into an empty OUTDIR). An OUTDIR where failed.txt cannot be made is refused first.\n"
    "  --res DPI     resolution of the images, 50..5000 (default 500)\n"
    "  --format N    template format: 0 (default, stored as 1), 1, 2, 3 (the library's own),\n"
    "                100 (classic), 200 (ISO/IEC 19794-2), 201 (ANSI INCITS 378); each image\n"
    "                gets what RdExtractEx gives in that format\n"
    "  --quality-score kept    (default) the quality score of formats 3, 100, 200 and 201, which\n"
    "                          keep it; '-' for formats 0, 1 and 2, which keep none\n"
    "  --quality-score always  also for formats 0, 1 and 2, from a second extraction of each\n"
    "                          image, as an ISO record (about twice the time)\n"
    "  --threads N   " RIDGEL_THREADS_HELP
    "Progress goes to standard error when it is a terminal.\n"
    "Exit status: 0 every template extracted was written, also when some images failed (their\n"
    "rows and failed.txt name them); 1 DIR or OUTDIR unusable, a template or failed.txt not\n"
    "written, an earlier template not deleted or set aside, or nothing extracted; 2 bad arguments.\n",
    {"res", "format", "quality-score", "threads"},
    2,
    2};

namespace {

using Clock = std::chrono::steady_clock;
using tools::describeCode;

struct ExtractRecord {
  bool loaded = false;
  std::string loadError;
  int width = 0, height = 0;
  tools::ExtractedTemplate result;
  bool written = false;
  std::string writeError;   // extracted, but the template file was not written
  bool earlierLeft = false;  // not written, and a template of an earlier run stays at its name
  std::string removeError;  // no template this run, and an earlier one could not be deleted
};

// Deletes the template an earlier run wrote at path: a regular file. What
// the tool never writes there (a folder, a device, a FIFO) is left as it is,
// and so is a symbolic link, whose file match would read: false, with the
// reason, when a template stays.
bool removeEarlierTemplate(const std::string& path, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  if (fs::is_symlink(status)) {
    if (!fs::is_regular_file(fs::status(path, ec))) return true;
    *error = path + " is a symbolic link to a file, left as it is";
    return false;
  }
  if (!fs::is_regular_file(status)) return true;
  if (fs::remove(path, ec) || !ec) return true;
  *error = "cannot delete the earlier " + path + ": " + ec.message();
  return false;
}

// What an earlier template is renamed when it stays from an earlier run and
// failed.txt cannot list it: a name match and identify never read.
constexpr const char* kSetAsideSuffix = ".earlier";

// Renames an earlier run's template that failed.txt cannot list to
// PATH.earlier, over one an earlier such run set aside; a rename needs no
// room on the disk. False, with the reason, when it stays where match reads it.
bool moveEarlierTemplateAside(const std::string& path, std::string* error) {
  if (std::rename(path.c_str(), (path + kSetAsideSuffix).c_str()) == 0) return true;
  *error = "cannot rename the earlier " + path + ": " + std::generic_category().message(errno);
  return false;
}

// Extracts one image on one context and writes its template file; an image
// without a template from this run keeps none from an earlier run either.
ExtractRecord extractOne(const tools::SampleFile& sample, const std::string& outDir, int res, int format,
                         bool scoreAlways, int context) {
  ExtractRecord rec;
  const std::string outPath = outDir + "/" + sample.stem + "." + kTemplateExtension;
  tools::GreyImage image;
  if (tools::loadImageFile(sample.path, &image, &rec.loadError)) {
    rec.loaded = true;
    rec.width = image.width;
    rec.height = image.height;
    rec.result = tools::extractTemplate(image.pixels.data(), image.width, image.height, res, format, context,
                                        scoreAlways);
    if (rec.result.code >= 0) {
      rec.written = tools::writeFileBytes(outPath, rec.result.bytes.data(), rec.result.bytes.size(), &rec.writeError);
    }
  }
  if (!rec.written && !rec.writeError.empty()) {
    // Extracted but not written: what an earlier run wrote stays, and failed.txt
    // lists the image so that match leaves it out (or, failing that, it is deleted).
    std::error_code ec;
    rec.earlierLeft = std::filesystem::is_regular_file(std::filesystem::status(outPath, ec));
  } else if (!rec.written) {
    removeEarlierTemplate(outPath, &rec.removeError);
  }
  return rec;
}

std::string formatRow(const std::string& name, const ExtractRecord& r) {
  char row[1024];
  const std::string size = std::to_string(r.width) + "x" + std::to_string(r.height);
  const tools::ExtractedTemplate& t = r.result;
  if (!r.loaded) {
    std::snprintf(row, sizeof row, "%-12s not read: %s", name.c_str(), r.loadError.c_str());
  } else if (t.code < 0) {
    std::snprintf(row, sizeof row, "%-12s %9s  failed: %s  (%.2f ms)", name.c_str(), size.c_str(),
                  describeCode(t.code).c_str(), t.ms);
  } else {
    std::snprintf(row, sizeof row, "%-12s %9s %7d %8s %8s %9.2f%s%s", name.c_str(), size.c_str(), t.code,
                  t.quality >= 0 ? std::to_string(t.quality).c_str() : "-",
                  t.minutiae >= 0 ? std::to_string(t.minutiae).c_str() : "?", t.ms,
                  r.written ? "" : "  NOT WRITTEN: ", r.writeError.c_str());
  }
  return row + (r.removeError.empty() ? "" : "  EARLIER TEMPLATE KEPT: " + r.removeError) + "\n";
}

// Prints the rows in sample order, each as soon as the rows before it are done.
class RowPrinter {
 public:
  RowPrinter(const std::vector<tools::SampleFile>& samples, const std::vector<ExtractRecord>& records,
             tools::Progress* progress)
      : samples_(samples), records_(records), done_(samples.size(), false), progress_(progress) {}

  void done(std::size_t i) {
    std::lock_guard<std::mutex> lock(mutex_);
    done_[i] = true;
    std::string rows;
    for (; next_ < done_.size() && done_[next_]; ++next_) rows += formatRow(samples_[next_].stem, records_[next_]);
    if (!rows.empty()) progress_->printAbove(rows);
  }

 private:
  const std::vector<tools::SampleFile>& samples_;
  const std::vector<ExtractRecord>& records_;
  std::mutex mutex_;
  std::vector<bool> done_;  // guarded by mutex_
  std::size_t next_ = 0;    // first row not printed; guarded by mutex_
  tools::Progress* progress_;
};

// The images of one kind of trouble and the first one's reason.
struct Trouble {
  std::vector<std::string> names;
  std::string firstReason;
  void add(const std::string& name, const std::string& reason) {
    if (names.empty()) firstReason = reason;
    names.push_back(name);
  }
  // "16 templates not written (101_1, ... and 11 more): cannot create ...".
  std::string line(const char* one, const char* many) const {
    return tools::counted(names.size(), one, many) + " (" + tools::firstNames(names, kNamesShown) + "): " +
           firstReason;
  }
};

}  // namespace

int runExtract(const std::vector<std::string>& args) {
  const tools::CommandSpec& spec = kExtractSpec;
  tools::CommandLine cl;
  if (const int status = tools::parseArguments(spec, args, &cl); status != tools::kRunCommand) return status;
  std::string error;
  int res = 500, format = RD_TEMPLATE_DEFAULT, threadsAsked = 0;
  std::string qualityScore;
  if (!cl.getInt("res", 500, tools::kMinResolution, tools::kMaxResolution, &res, &error) ||
      !cl.getIntOneOf("format", RD_TEMPLATE_DEFAULT, tools::extractFormats(), &format, &error) ||
      !cl.getOneOf("quality-score", "kept", {"kept", "always"}, &qualityScore, &error) ||
      !readThreadsOption(cl, &threadsAsked, &error)) {
    return tools::badArguments(spec, error);
  }
  const std::string inDir = cl.positional[0], outDir = cl.positional[1];
  std::vector<tools::SampleFile> samples;
  if (!tools::listSampleFiles(inDir, {"pgm", "bmp"}, &samples, &error)) return tools::inputFailed(spec, error);
  if (samples.empty()) return tools::inputFailed(spec, "no FFF_I.pgm or FFF_I.bmp images in " + inDir);
  // Two images of one sample would write, or delete, each other's template.
  for (std::size_t i = 1; i < samples.size(); ++i) {
    const tools::SampleFile& a = samples[i - 1];
    const tools::SampleFile& b = samples[i];
    if (a.finger == b.finger && a.impression == b.impression) {
      return tools::inputFailed(spec, a.path + " and " + b.path + " are both finger " + std::to_string(a.finger) +
                                          ", impression " + std::to_string(a.impression));
    }
  }
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  if (ec) return tools::inputFailed(spec, "cannot create " + outDir + ": " + ec.message());
  if (!tools::checkWritable(outDir + "/" + kFailedListName, &error)) return tools::inputFailed(spec, error);
  std::string threadsShown;
  const int threads = chooseThreads(threadsAsked, samples.size(), "image", &threadsShown);
  tools::ContextSet contexts;
  if (contexts.open(threads, &error) != RD_OK) return tools::inputFailed(spec, error);
  printBanner("extract");
  const bool scoreAlways = qualityScore == "always";
  const bool secondExtraction = scoreAlways && !tools::formatKeepsQualityScore(format);
  std::printf("images: %zu in %s, resolution %d dpi, format %d, threads %s\n", samples.size(),
              inDir.c_str(), res, format, threadsShown.c_str());
  if (secondExtraction) {
    std::printf("quality: the score of a second extraction of each image, as an ISO record (not timed)\n");
  } else if (!tools::formatKeepsQualityScore(format)) {
    std::printf("quality: '-', format %d keeps no quality score (--quality-score always extracts each image again "
                "for it)\n",
                format);
  }
  std::printf("\n%-12s %9s %7s %8s %8s %9s\n", "image", "size", "class", "quality", "minutiae", "ms");
  std::fflush(stdout);

  std::vector<ExtractRecord> records(samples.size());
  WorkCounter work(samples.size());
  const Clock::time_point start = Clock::now();
  {
    tools::Progress progress(spec.name, samples.size());
    RowPrinter rows(samples, records, &progress);
    const bool ran = runOnWorkerContexts(&contexts, threads, &work, [&](int, int context) {
      std::size_t i = 0;
      while (work.next(&i)) {
        records[i] = extractOne(samples[i], outDir, res, format, scoreAlways, context);
        rows.done(i);
        progress.advance();
      }
    }, &error);
    if (!ran) return tools::inputFailed(spec, error);
  }
  const double wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();

  std::vector<double> times;
  std::vector<double> minutiae;
  std::map<int, int> classes;
  std::map<int, int> failureCodes;
  std::vector<std::string> failedLines;
  int loadFailures = 0, extracted = 0, written = 0;
  Trouble notRead, notExtracted, notWritten, earlierKept;
  std::vector<std::string> leftBehind;  // images not written with an earlier run's file at their template's name
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const ExtractRecord& r = records[i];
    const std::string& name = samples[i].stem;
    if (!r.removeError.empty()) earlierKept.add(name, r.removeError);
    if (!r.loaded) {
      ++loadFailures;
      notRead.add(name, r.loadError);
      failedLines.push_back(name + " unreadable");
      continue;
    }
    times.push_back(r.result.ms);
    if (r.result.code < 0) {
      ++failureCodes[r.result.code];
      notExtracted.add(name, "RdExtractEx returned " + describeCode(r.result.code));
      failedLines.push_back(name + " " + std::to_string(r.result.code));
      continue;
    }
    ++classes[r.result.code];
    ++extracted;
    if (r.result.minutiae >= 0) minutiae.push_back(r.result.minutiae);
    if (r.written) {
      ++written;
    } else {
      notWritten.add(name, r.writeError);
      failedLines.push_back(name + " not-written");
      if (r.earlierLeft) leftBehind.push_back(name);
    }
  }

  // The failed list lets the match command count these samples as rejected.
  std::string failedText, failedListError;
  for (const std::string& line : failedLines) failedText += line + "\n";
  tools::writeFileBytes(outDir + "/" + kFailedListName, reinterpret_cast<const std::uint8_t*>(failedText.data()),
                        failedText.size(), &failedListError);
  // What an earlier run left at a template's name that was not written this time: left out by
  // match through failed.txt, or deleted when failed.txt could not be written.
  std::string leftBehindNote;
  if (!leftBehind.empty() && failedListError.empty()) {
    leftBehindNote = "; " + std::string(kFailedListName) + " lists " + (leftBehind.size() == 1 ? "it" : "them") +
                     ", so that match leaves out the earlier " +
                     (leftBehind.size() == 1 ? "template" : "templates") + " kept (" +
                     tools::firstNames(leftBehind, kNamesShown) + ")";
  } else if (!leftBehind.empty()) {
    std::vector<std::string> moved;
    for (const std::string& name : leftBehind) {
      std::string moveError;
      if (moveEarlierTemplateAside(outDir + "/" + name + "." + kTemplateExtension, &moveError)) {
        moved.push_back(name);
      } else {
        earlierKept.add(name, moveError);
      }
    }
    if (!moved.empty()) {
      const bool one = moved.size() == 1;
      leftBehindNote = "; the earlier " + std::string(one ? "template" : "templates") + " of " +
                       tools::firstNames(moved, kNamesShown) + (one ? " was" : " were") + " renamed " +
                       (one ? moved.front() : std::string("FFF_I")) + "." + kTemplateExtension + kSetAsideSuffix +
                       ", which match does not read, as " + kFailedListName + " could not list " +
                       (one ? "it" : "them");
    }
  }

  std::printf("\nsummary: %s, %s written to %s, %zu failed\n", tools::counted(samples.size(), "image", "images").c_str(),
              tools::counted(written, "template", "templates").c_str(), outDir.c_str(), failedLines.size());
  std::printf("  quality class: low %d, medium %d, high %d\n", classes[RD_QUALITY_LOW],
              classes[RD_QUALITY_MEDIUM], classes[RD_QUALITY_HIGH]);
  for (const auto& [code, count] : failureCodes) {
    std::printf("  failed with %s: %d\n", describeCode(code).c_str(), count);
  }
  if (loadFailures > 0) std::printf("  unreadable images: %d\n", loadFailures);
  if (!notWritten.names.empty()) std::printf("  templates not written: %zu\n", notWritten.names.size());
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
  // The rate counts the images extracted, not those that could not be read or extracted.
  const std::string ofAll = static_cast<std::size_t>(extracted) == samples.size()
                                ? ""
                                : " (" + std::to_string(extracted) + " of " + std::to_string(samples.size()) + ")";
  std::printf("  wall time %.2f s, %.1f images extracted/s%s on %s%s\n", wallSeconds,
              wallSeconds > 0 ? extracted / wallSeconds : 0.0, ofAll.c_str(),
              tools::counted(threads, "thread", "threads").c_str(),
              extracted == 0 || !secondExtraction
                  ? ""
                  : " (each template's image also extracted as an ISO record for its score)");
  if (threads > 1) {
    std::printf("  (times per image were taken with %d extractions running at once; --threads 1 gives one-core times)\n",
                threads);
  }
  std::fflush(stdout);

  // What leaves OUTDIR other than the rows say fails the run, however many templates were written.
  std::vector<std::string> problems;
  if (!notWritten.names.empty()) {
    problems.push_back(notWritten.line("template not written", "templates not written") + leftBehindNote);
  }
  if (!earlierKept.names.empty()) {
    problems.push_back(earlierKept.line("image without a template keeps an earlier one",
                                        "images without a template keep an earlier one"));
  }
  // Nothing extracted: the reason, which the rows give, goes to standard error as well.
  if (extracted == 0) {
    std::string reason;
    if (!notRead.names.empty()) reason = notRead.line("image not read", "images not read");
    if (!notExtracted.names.empty()) {
      tools::appendItem(&reason, notExtracted.line("image not extracted", "images not extracted"), "; ");
    }
    problems.push_back("nothing extracted: " + reason);
  }
  if (!failedListError.empty()) problems.push_back(failedListError);
  for (const std::string& problem : problems) tools::inputFailed(spec, problem);
  return problems.empty() && written > 0 ? tools::kExitOk : tools::kExitFailed;
}

}  // namespace ridgel::eval
