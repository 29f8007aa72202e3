// ridgel-demo: shows the library at work on a folder of FFF_I images through
// the public C API: extraction (quality class and the extractor's quality
// score, minutiae), verification of genuine and impostor pairs (scores,
// decisions) and identification against a gallery.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "common/api_support.h"
#include "common/command_line.h"
#include "common/file_writer.h"
#include "common/grey_image.h"
#include "common/sample_files.h"
#include "common/standard_output.h"
#include "ridgel/ridgel.h"

namespace {

using ridgel::tools::describeCode;

// Beyond the tools' common statuses: the library answered every extraction
// with RD_ERROR_UNEXPECTED, so nothing could be extracted or matched.
constexpr int kExitNoExtraction = 3;

// The spec accepts the single option "res"; the help text's exit statuses are the ones main
// returns, with 3 coming from kExitNoExtraction.
const ridgel::tools::CommandSpec kDemoSpec = {
    "ridgel-demo",
    "DIR [--res DPI]",
    "Runs extraction (RdExtractEx: quality class, the extractor's quality score 0..100, minutiae),\n"
    "verification of genuine and impostor pairs, identification against a gallery and a capture\n"
    "through the \"File\" device on the FFF_I.pgm or FFF_I.bmp images of DIR. The capture's image\n"
    "file is made in $TMPDIR (default /tmp).\n"
    "  --res DPI   resolution of the images, 50..5000 (default 500)\n"
    "Exit status: 0 everything ran, 1 DIR unusable, an image not read, a call failed, a stage\n"
    "that could not run or the report not written (standard error says why), 2 bad arguments,\n"
    "3 every extraction returned RD_ERROR_UNEXPECTED (nothing could be extracted).\n",
    {"res"},
    1,
    1};

// One listed image and its template. An empty tpt keeps the sample out of the fingers map that
// main builds, so it is never verified or identified.
struct Sample {
  ridgel::tools::SampleFile file;
  std::vector<std::uint8_t> tpt;  // zero padded; empty when extraction failed
};

// Maps a non-negative RdExtractEx result, which is the quality class, to a word; any other value
// gives "?".
const char* qualityName(int q) {
  switch (q) {
    case RD_QUALITY_LOW: return "low";
    case RD_QUALITY_MEDIUM: return "medium";
    case RD_QUALITY_HIGH: return "high";
  }
  return "?";
}

// A stage's failures: how many, and the first one's cause.
struct Failures {
  int count = 0;
  std::string first;
  void add(const std::string& cause) {
    // Only the first call sees count at 0, so first keeps the earliest cause while later calls
    // only raise the count.
    if (count++ == 0) first = cause;
  }
  // "3 verifications failed (the first, RdVerify of ...)".
  std::string line(const std::string& one, const std::string& many) const {
    // The count picks the singular or plural text; extractAll passes the same text for both.
    return ridgel::tools::counted(static_cast<std::size_t>(count), one.c_str(), many.c_str()) + " (the first, " +
           first + ")";
  }
};

// Counts of the calls made, for the closing summary and the exit status,
// and why the run failed: one line each for standard error.
struct Tally {
  int calls = 0;
  int unexpected = 0;  // RD_ERROR_UNEXPECTED
  int otherErrors = 0;
  int wrongDecisions = 0;
  std::vector<std::string> problems;
  // Counts a call; a failed one is added to failures with what it was.
  void note(int code, Failures& failures, const std::string& what) {
    // Every call is counted, and only negative codes are failures. Non-negative results, such as
    // quality classes and RD_MATCH, count as successes. main compares unexpected with calls after
    // extraction to choose exit status 3.
    ++calls;
    if (code == RD_ERROR_UNEXPECTED) ++unexpected;
    else if (code < 0) ++otherErrors;
    if (code < 0) failures.add(what + " returned " + describeCode(code));
  }
  // A stage that could not run: said on standard output now, and on
  // standard error at the end.
  void notRun(const std::string& stage, const std::string& reason) {
    std::printf("  %s not run: %s\n", stage.c_str(), reason.c_str());
    problems.push_back(stage + " not run: " + reason);
  }
};

// Reads and extracts every sample in order, filling s.tpt only on success, and adds one problem
// line for the whole stage when any image gave no template.
void extractAll(std::vector<Sample>& samples, int res, Tally& tally) {
  std::printf("\n== Extraction (RdExtractEx, %d dpi) ==\n", res);
  Failures failed;
  for (Sample& s : samples) {
    ridgel::tools::GreyImage image;
    std::string error;
    if (!ridgel::tools::loadImageFile(s.file.path, &image, &error)) {
      std::printf("  %-8s not read: %s\n", s.file.stem.c_str(), error.c_str());
      // An unreadable image is an error but not a library call, so tally.calls is untouched. This
      // keeps it out of the all-unexpected test in main.
      ++tally.otherErrors;
      failed.add(s.file.stem + " not read: " + error);
      continue;
    }
    // The template in the default format, with the extractor's own quality score.
    const ridgel::tools::ExtractedTemplate t = ridgel::tools::extractTemplate(
        image.pixels.data(), image.width, image.height, res, RD_TEMPLATE_DEFAULT, 0);
    tally.note(t.code, failed, s.file.stem + ": RdExtractEx");
    // On failure s.tpt stays empty, so the sample takes no part in matching.
    if (t.code < 0) {
      std::printf("  %-8s %dx%d  RdExtractEx (format %d) returned %s\n", s.file.stem.c_str(), image.width,
                  image.height, RD_TEMPLATE_DEFAULT, describeCode(t.code).c_str());
      continue;
    }
    s.tpt = ridgel::tools::paddedTemplate(t.bytes);
    // A negative count means the extractor did not report how many minutiae it found.
    const std::string minutiae =
        t.minutiae < 0 ? "minutiae unknown"
                       : ridgel::tools::counted(static_cast<std::size_t>(t.minutiae), "minutia", "minutiae");
    // t.code is non-negative here, so it is printed as the quality class.
    std::printf("  %-8s %dx%d  quality class %d (%s), quality %d, %s, template %zu bytes, %.1f ms\n",
                s.file.stem.c_str(), image.width, image.height, t.code, qualityName(t.code), t.quality,
                minutiae.c_str(), t.bytes.size(), t.ms);
  }
  if (failed.count > 0) {
    // For example, 2 failures among 10 images give "2 of 10 images gave no template (the first,
    // ...)".
    const std::string gaveNone = "of " + std::to_string(samples.size()) + " images gave no template";
    tally.problems.push_back(failed.line(gaveNone, gaveNone));
  }
}

// b's template is passed as RdVerify's first argument and a's as its second. A decision is right
// when RD_MATCH agrees with genuine; a failed call is counted as an error and is neither right nor
// wrong.
void verifyPair(const Sample& a, const Sample& b, bool genuine, Tally& tally, Failures& failed) {
  int score = 0;
  const int rc = RdVerify(b.tpt.data(), a.tpt.data(), &score, 0);
  tally.note(rc, failed, "RdVerify of " + a.file.stem + " vs " + b.file.stem);
  if (rc < 0) {
    std::printf("  %-8s vs %-8s %-8s RdVerify returned %s\n", a.file.stem.c_str(), b.file.stem.c_str(),
                genuine ? "genuine" : "impostor", describeCode(rc).c_str());
    return;
  }
  const bool match = rc == RD_MATCH;
  const bool right = match == genuine;
  if (!right) ++tally.wrongDecisions;
  std::printf("  %-8s vs %-8s %-8s score %4d  %-8s %s\n", a.file.stem.c_str(), b.file.stem.c_str(),
              genuine ? "genuine" : "impostor", score, match ? "MATCH" : "no match", right ? "(right)" : "(WRONG)");
}

// The map is ordered by finger id. Each finger's first template is verified as genuine against
// each of its later ones, and as impostor against the previous finger's first. With fingers 1, 2
// and 3, the impostor pairs are 1v2 and 2v3, plus 1v3 from the check below.
void verifyPairs(const std::map<int, std::vector<const Sample*>>& fingers, Tally& tally) {
  int threshold = 0, rotation = 0;
  RdGetVerifyParameters(&threshold, &rotation, 0);
  std::printf("\n== Verification (RdVerify, threshold %d) ==\n", threshold);
  Failures failed;
  const Sample* previousFirst = nullptr;
  for (const auto& [finger, list] : fingers) {
    for (std::size_t i = 1; i < list.size(); ++i) verifyPair(*list[0], *list[i], true, tally, failed);
    if (previousFirst != nullptr) verifyPair(*previousFirst, *list[0], false, tally, failed);
    previousFirst = list[0];
  }
  // With exactly two fingers, the first-against-last pair would repeat the 1v2 pair already made
  // in the loop.
  if (fingers.size() > 2) {
    verifyPair(*fingers.begin()->second[0], *fingers.rbegin()->second[0], false, tally, failed);
  }
  // This holds only for one finger with one template. The map is never empty here, and two
  // single-template fingers still give an impostor pair.
  if (fingers.size() == 1 && fingers.begin()->second.size() == 1) {
    tally.notRun("verification", "one template only, no pair to compare");
  }
  if (failed.count > 0) {
    tally.problems.push_back(failed.line("verification failed", "verifications failed"));
  }
}

// Each finger with at least two templates gives a probe, its last impression. The probe is
// prepared once and then identified against every finger's first impression, its own included.
void identifyProbes(const std::map<int, std::vector<const Sample*>>& fingers, Tally& tally) {
  int threshold = 0, rotation = 0;
  RdGetIdentifyParameters(&threshold, &rotation, 0);
  std::printf("\n== Identification (RdIdentifyPrepare + RdIdentify, threshold %d) ==\n", threshold);
  std::printf("  gallery: the first impression of each finger (%s); probe: each finger's last impression\n",
              ridgel::tools::counted(fingers.size(), "finger", "fingers").c_str());
  Failures failed;
  int probes = 0;
  for (const auto& [finger, list] : fingers) {
    if (list.size() < 2) continue;
    ++probes;
    const Sample& probe = *list.back();
    // RdIdentifyPrepare must succeed before RdIdentify is called for this probe; when it fails,
    // the probe is skipped.
    const int prep = RdIdentifyPrepare(probe.tpt.data(), 0);
    tally.note(prep, failed, "RdIdentifyPrepare of probe " + probe.file.stem);
    if (prep < 0) {
      std::printf("  probe %-8s RdIdentifyPrepare returned %s\n", probe.file.stem.c_str(), describeCode(prep).c_str());
      continue;
    }
    // bestFinger stays -1 only when every RdIdentify call for this probe failed. Because the
    // comparison is strict, a tie keeps the lower finger id.
    int bestScore = -1, bestFinger = -1, matches = 0;
    bool bestMatched = false;
    std::string codes;
    for (const auto& [candidateFinger, candidates] : fingers) {
      int score = 0;
      const int rc = RdIdentify(candidates[0]->tpt.data(), &score, 0);
      tally.note(rc, failed, "RdIdentify of probe " + probe.file.stem + " against " + candidates[0]->file.stem);
      if (rc < 0) {
        // Keeps only the last failure's text, which is printed only when no candidate was scored.
        codes = describeCode(rc);
        continue;
      }
      if (rc == RD_MATCH) ++matches;
      if (score > bestScore) {
        bestScore = score;
        bestFinger = candidateFinger;
        bestMatched = rc == RD_MATCH;
      }
    }
    if (bestFinger < 0) {
      std::printf("  probe %-8s RdIdentify returned %s\n", probe.file.stem.c_str(), codes.c_str());
      continue;
    }
    // The probe's finger is in the gallery, so the right answer is that finger.
    const bool right = bestMatched && bestFinger == finger;
    if (!right) ++tally.wrongDecisions;
    if (bestMatched) {
      std::printf("  probe %-8s identified as finger %d (score %d; %s at or above the threshold) %s\n",
                  probe.file.stem.c_str(), bestFinger, bestScore,
                  ridgel::tools::counted(static_cast<std::size_t>(matches), "candidate", "candidates").c_str(),
                  right ? "(right)" : "(WRONG)");
    } else {
      std::printf("  probe %-8s not identified (best: finger %d, score %d) (WRONG)\n", probe.file.stem.c_str(),
                  bestFinger, bestScore);
    }
  }
  // No probe was made because every finger has just one template.
  if (probes == 0) tally.notRun("identification", "no finger has two impressions with a template");
  if (failed.count > 0) {
    tally.problems.push_back(failed.line("identification call failed", "identification calls failed"));
  }
}

// ---- Capture through the built-in "File" device ----------------------------

struct CaptureRun {
  int images = 0;
  int quality = RD_ERROR_UNEXPECTED;
  int minutiae = -1;
};
CaptureRun captureRun;

void onCaptureStatus(const char* idSensor, int event) {
  // Any event other than RD_SENSOR_PLUG is reported as removed.
  std::printf("  status: sensor %s %s\n", idSensor, event == RD_SENSOR_PLUG ? "available" : "removed");
}

// Runs on the thread that loads the image, before RdCapLoadImageFromFile returns.
void onCaptureImage(const char* idSensor, int width, int height, const unsigned char* raw, int res) {
  // Only the extraction result is kept; when several images arrive, quality holds the last one.
  ++captureRun.images;
  std::vector<std::uint8_t> tpt(ridgel::tools::kTemplateCapacity);
  int size = ridgel::tools::kTemplateCapacity;
  // A resolution of zero or less from the device falls back to 500 dpi.
  captureRun.quality = RdExtract(raw, width, height, res > 0 ? res : 500, tpt.data(), &size, 0);
  const std::string result = captureRun.quality >= 0 ? "quality class " + std::to_string(captureRun.quality)
                                                     : describeCode(captureRun.quality);
  std::printf("  image from %s: %dx%d at %d dpi, RdExtract gave %s\n", idSensor, width, height, res,
              result.c_str());
}

// The folder for temporary files: $TMPDIR, else /tmp.
std::string temporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  // An empty TMPDIR is treated as unset.
  return folder != nullptr && folder[0] != '\0' ? folder : "/tmp";
}

// Saves the first sample as a BMP file and captures it back through the
// "File" device, extracting from the image the callback receives.
void captureFromFile(const Sample& sample, int res, Tally& tally) {
  std::printf("\n== Capture (RdCapLoadImageFromFile through the \"File\" device) ==\n");
  ridgel::tools::GreyImage image;
  std::string error;
  if (!ridgel::tools::loadImageFile(sample.file.path, &image, &error)) {
    tally.notRun("capture", sample.file.stem + " not read: " + error);
    return;
  }
  const std::string folder = temporaryFolder();
  std::string path = folder + "/ridgel-demo-XXXXXX.bmp";
  // mkstemps replaces XXXXXX while keeping the 4-character ".bmp" suffix, and it creates the file,
  // so the name is unique. The descriptor is closed at once because the library writes the file by
  // its path.
  const int fd = mkstemps(path.data(), 4);
  if (fd < 0) {
    tally.notRun("capture", "cannot create a temporary file in " + folder + ": " + std::strerror(errno));
    return;
  }
  close(fd);
  const ridgel::tools::RemovedOnSignal removedOnSignal(path);  // an interrupted demo leaves no file in $TMPDIR
  Failures failed;
  int rc = RdCapSaveRawImageToFile(image.pixels.data(), image.width, image.height, path.c_str(), RD_IMAGEFORMAT_BMP);
  tally.note(rc, failed, "RdCapSaveRawImageToFile of " + path);
  // The capture steps run only when the image was saved; the file is removed either way.
  if (rc == RD_OK) {
    tally.note(RdCapInitialize(onCaptureStatus), failed, "RdCapInitialize");
    tally.note(RdCapStartCapture("File", nullptr, onCaptureImage), failed, "RdCapStartCapture");
    // rc is reassigned so that the printed code is the load's result.
    tally.note(rc = RdCapLoadImageFromFile(path.c_str(), res), failed, "RdCapLoadImageFromFile");
    std::printf("  RdCapLoadImageFromFile returned %s after %s\n", describeCode(rc).c_str(),
                ridgel::tools::counted(static_cast<std::size_t>(captureRun.images), "image", "images").c_str());
    // Without a callback, quality would still be its initial RD_ERROR_UNEXPECTED, so it is noted
    // only when an image arrived.
    if (captureRun.images > 0) tally.note(captureRun.quality, failed, "RdExtract of the captured image");
    RdCapStopCapture("File");
    RdCapFinalize();
  }
  // The file exists from mkstemps onward, so it is removed even when saving failed.
  std::remove(path.c_str());
  if (failed.count > 0) {
    tally.problems.push_back("capture: " + failed.line("call failed", "calls failed"));
  }
}

}  // namespace

// main parses the arguments, lists the images and initializes the library. It then runs
// extraction, verification, identification and capture in that order, finalizes the library and
// prints the summary and problems before choosing the exit status.
int main(int argc, char** argv) {
  namespace tools = ridgel::tools;
  const tools::CommandSpec& spec = kDemoSpec;
  tools::checkStandardOutputAtExit(spec.name);
  tools::CommandLine cl;
  if (const int status = tools::parseArguments(spec, {argv + 1, argv + argc}, &cl); status != tools::kRunCommand) {
    return status;
  }
  std::string error;
  int res = 500;
  if (!cl.getInt("res", 500, tools::kMinResolution, tools::kMaxResolution, &res, &error)) return tools::badArguments(spec, error);
  const std::string& folder = cl.positional[0];
  std::vector<tools::SampleFile> files;
  if (!tools::listSampleFiles(folder, {"pgm", "bmp"}, &files, &error)) return tools::inputFailed(spec, error);
  // An empty folder stops the run before RdInitialize.
  if (files.empty()) return tools::inputFailed(spec, "no FFF_I.pgm or FFF_I.bmp images in " + folder);
  std::printf("Ridgel library %s (demo built as %s), %s in %s\n", ridgel::tools::libraryVersion().c_str(),
              ridgel::tools::toolBuildType(), tools::counted(files.size(), "image", "images").c_str(), folder.c_str());
  const int init = RdInitialize();
  if (init != RD_OK) return tools::reportError(spec, "RdInitialize returned " + describeCode(init), tools::kExitFailed);
  std::vector<Sample> samples;
  // samples is filled completely before the fingers map takes pointers to its elements, and it is
  // not resized afterwards, so those pointers stay valid.
  for (const auto& f : files) samples.push_back({f, {}});
  Tally tally;
  extractAll(samples, res, tally);
  // This snapshot of the extraction counts is taken before verification, identification and
  // capture add their own calls.
  const int extractCalls = tally.calls, extractUnexpected = tally.unexpected;

  std::map<int, std::vector<const Sample*>> fingers;  // templates only, by finger
  for (const Sample& s : samples) {
    // Templates are grouped by finger in the order the files were listed, so list[0] is each
    // finger's first listed impression.
    if (!s.tpt.empty()) fingers[s.file.finger].push_back(&s);
  }
  if (fingers.empty()) {
    std::printf("\n");
    tally.notRun("verification and identification", "no template was extracted");
  } else {
    verifyPairs(fingers, tally);
    identifyProbes(fingers, tally);
  }
  // files is non-empty, so front() exists; capture runs even when no template was extracted.
  captureFromFile(samples.front(), res, tally);
  RdFinalize();

  const auto count = [](int n, const char* one, const char* many) {
    return tools::counted(static_cast<std::size_t>(n), one, many);
  };
  std::printf("\n== Summary ==\n  %s: %s (%s), %s, %s\n", count(tally.calls, "library call", "library calls").c_str(),
              count(tally.unexpected, "unexpected failure", "unexpected failures").c_str(),
              describeCode(RD_ERROR_UNEXPECTED).c_str(), count(tally.otherErrors, "other error", "other errors").c_str(),
              count(tally.wrongDecisions, "wrong decision", "wrong decisions").c_str());
  // extractCalls > 0 means that if every image was unreadable, no library call was made and exit 3
  // is not chosen. With 2 unreadable images and 3 extractions all unexpected, extractCalls is 3,
  // unexpected is 3, and the run exits with 3.
  const bool nothingExtracted = extractCalls > 0 && extractUnexpected == extractCalls;
  if (nothingExtracted) {
    std::printf("  Every extraction returned %s: nothing could be extracted, so nothing was matched.\n",
                describeCode(RD_ERROR_UNEXPECTED).c_str());
  }
  // Every problem line goes to standard error.
  for (const std::string& problem : tally.problems) tools::reportError(spec, problem, tools::kExitFailed);
  // Exit status 3 takes precedence over 1, even when problems were recorded.
  if (nothingExtracted) return kExitNoExtraction;
  return tally.problems.empty() ? tools::kExitOk : tools::kExitFailed;
}
