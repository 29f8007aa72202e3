// ridgel-eval enroll: compares enrolled references (impressions 1..N of each
// finger consolidated by RdEnroll) with single-impression references
// (impression 1 alone): every later impression of every finger is verified
// against both references of every finger, and each kind of reference gets
// its EER and its genuine rate at the context's verify threshold.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "common/api_support.h"
#include "common/grey_image.h"
#include "common/progress.h"
#include "common/sample_files.h"
#include "eval/commands.h"
#include "eval/metrics.h"
#include "ridgel/ridgel.h"

namespace ridgel::eval {

const tools::CommandSpec kEnrollSpec = {
    "ridgel-eval enroll",
    "DIR [--res DPI] [--samples N]",
    "Compares references enrolled (RdEnroll) from impressions 1..N of each finger of DIR with\n"
    "references from impression 1 alone; every later impression is verified against both\n"
    "references of every finger (EER, genuine rate at the verify threshold, mean genuine score).\n"
    "An enrolled reference is the template of the last RdEnroll call that wrote one, counted\n"
    "under that call's result.\n"
    "  --res DPI     resolution of the images, 50..5000 (default 500)\n"
    "  --samples N   impressions enrolled, 3..20 (default 3)\n"
    "Progress goes to standard error when it is a terminal.\n"
    "Exit status: 0 done, 1 DIR unusable or no later impressions to verify, 2 bad arguments.\n",
    {"res", "samples"},
    1,
    1};

namespace {

using Template = std::vector<unsigned char>;  // empty: none could be made

struct Finger {
  Template single;
  Template enrolled;
  int enrollCode = 0;  // the last RdEnroll result
  int enrollQuality = 0;
  std::vector<Template> probes;  // impressions after the enrolled ones
};

struct Scores {
  std::vector<double> genuine, impostor;
  int genuineMatches = 0;
};

Template extractTemplate(const tools::GreyImage& image, int res, int context) {
  Template t(tools::kTemplateCapacity);
  int size = tools::kTemplateCapacity;
  const int code = RdExtract(image.pixels.data(), image.width, image.height, res, t.data(), &size,
                             context);
  if (code < 0) return {};
  t.resize(static_cast<std::size_t>(size));
  return tools::paddedTemplate(t);
}

// Enrolls the images in order. Each call gets a whole buffer of its own, so
// that a call that writes nothing leaves the template of an earlier call as
// it was. Returns the last template written, with the result of the call
// that wrote it in *code (the last call's result when none wrote one); none
// when that result is no enrollment class above RD_ENROLL_NOT_READY.
Template enrollTemplate(const std::vector<tools::GreyImage>& images, int res, int context,
                        int* code, int* quality) {
  RdStartEnroll(context);
  Template last;
  *code = RD_ENROLL_NOT_READY;
  for (const tools::GreyImage& image : images) {
    Template t(tools::kTemplateCapacity);
    int size = tools::kTemplateCapacity;
    int sampleQuality = 0;
    const int result = RdEnroll(image.pixels.data(), image.width, image.height, res, t.data(), &size,
                                &sampleQuality, RD_TEMPLATE_FORMAT1, context);
    if (result < 0) continue;  // a rejected sample does not count
    // A call that consolidates writes the template and its size; one that
    // does not leaves the size it was given.
    if (size > 0 && size < tools::kTemplateCapacity) {
      t.resize(static_cast<std::size_t>(size));
      last = std::move(t);
      *code = result;
      *quality = sampleQuality;
    } else if (last.empty()) {
      *code = result;
    }
  }
  if (last.empty() || *code < RD_ENROLL_LOW) return {};
  return tools::paddedTemplate(std::move(last));
}

int verifyScore(const Template& probe, const Template& reference, int threshold, int context,
                bool* matched) {
  *matched = false;
  if (probe.empty() || reference.empty()) return 0;  // scored as a rejection
  int score = 0;
  const int code = RdVerify(probe.data(), reference.data(), &score, context);
  if (code < 0) return 0;
  *matched = score >= threshold;
  return score;
}

// The name of an RdEnroll result: an enrollment class or an error code.
std::string enrollResultName(int code) {
  switch (code) {
    case RD_ENROLL_NOT_READY: return "RD_ENROLL_NOT_READY";
    case RD_ENROLL_LOW: return "RD_ENROLL_LOW";
    case RD_ENROLL_GOOD: return "RD_ENROLL_GOOD";
    case RD_ENROLL_VERY_GOOD: return "RD_ENROLL_VERY_GOOD";
    default: return tools::codeName(code);
  }
}

void report(const char* label, const Scores& s, int threshold) {
  ScoreSet set(s.genuine, s.impostor);
  const ErrorRates at = set.ratesAt(threshold);
  const EqualErrorRate eer = set.equalErrorRate();
  double sum = 0.0;
  for (double g : s.genuine) sum += g;
  std::printf("  %-22s genuine %4zu  impostor %5zu  EER %6.2f%%  genuine rate at %d: %6.2f%%  (FMR %.2f%%)  mean genuine score %.1f\n",
              label, s.genuine.size(), s.impostor.size(), eer.valid ? 100.0 * eer.eer : 0.0,
              threshold, s.genuine.empty() ? 0.0 : 100.0 * s.genuineMatches / s.genuine.size(),
              100.0 * at.fmr, s.genuine.empty() ? 0.0 : sum / s.genuine.size());
}

}  // namespace

int runEnroll(const std::vector<std::string>& args) {
  const tools::CommandSpec& spec = kEnrollSpec;
  tools::CommandLine cl;
  if (const int status = tools::parseArguments(spec, args, &cl); status != tools::kRunCommand) return status;
  std::string error;
  int res = 500, samples = 3;
  if (!cl.getInt("res", 500, tools::kMinResolution, tools::kMaxResolution, &res, &error) ||
      !cl.getInt("samples", 3, 3, 20, &samples, &error)) {
    return tools::badArguments(spec, error);
  }
  std::vector<tools::SampleFile> files;
  if (!tools::listSampleFiles(cl.positional[0], {"pgm", "bmp"}, &files, &error)) {
    return tools::inputFailed(spec, error);
  }
  if (files.empty()) return tools::inputFailed(spec, "no FFF_I.pgm or FFF_I.bmp images in " + cl.positional[0]);
  tools::ContextSet contexts;
  if (contexts.open(1, &error) != RD_OK) return tools::inputFailed(spec, error);
  const int context = contexts.context(0);
  int threshold = 0, rotation = 0;
  RdGetVerifyParameters(&threshold, &rotation, context);
  printBanner("enroll");
  std::fflush(stdout);

  // Every image counts once: when it is extracted alone, or when its finger is enrolled.
  tools::Progress progress(spec.name, files.size());
  std::map<int, std::vector<tools::GreyImage>> enrollImages;
  std::map<int, Finger> fingers;
  int unreadable = 0;
  for (const tools::SampleFile& f : files) {
    tools::GreyImage image;
    std::string loadError;
    if (!tools::loadImageFile(f.path, &image, &loadError)) {
      progress.printAbove(f.stem + " not read: " + loadError + "\n");
      progress.advance();
      ++unreadable;
      continue;
    }
    Finger& finger = fingers[f.finger];
    if (f.impression == 1) finger.single = extractTemplate(image, res, context);
    if (f.impression <= samples) {
      enrollImages[f.finger].push_back(std::move(image));
    } else {
      finger.probes.push_back(extractTemplate(image, res, context));
      progress.advance();
    }
  }
  std::map<int, int> classes;
  for (auto& [id, finger] : fingers) {
    finger.enrolled = enrollTemplate(enrollImages[id], res, context, &finger.enrollCode,
                                     &finger.enrollQuality);
    ++classes[finger.enrollCode];
    progress.advance(enrollImages[id].size());
  }
  progress.finish();

  Scores single, enrolled;
  for (const auto& [probeFinger, p] : fingers) {
    for (const Template& probe : p.probes) {
      for (const auto& [referenceFinger, r] : fingers) {
        const bool genuine = probeFinger == referenceFinger;
        bool matched = false;
        const double s1 = verifyScore(probe, r.single, threshold, context, &matched);
        (genuine ? single.genuine : single.impostor).push_back(s1);
        if (genuine) single.genuineMatches += matched;
        const double s2 = verifyScore(probe, r.enrolled, threshold, context, &matched);
        (genuine ? enrolled.genuine : enrolled.impostor).push_back(s2);
        if (genuine) enrolled.genuineMatches += matched;
      }
    }
  }
  if (single.genuine.empty()) {
    return tools::inputFailed(spec, "no impressions after the first " + std::to_string(samples) + " to verify in " +
                                        cl.positional[0]);
  }
  std::printf("fingers: %zu in %s, enrolled from impressions 1..%d, probes: the later impressions, verify threshold %d\n",
              fingers.size(), cl.positional[0].c_str(), samples, threshold);
  if (unreadable > 0) std::printf("  unreadable images: %d\n", unreadable);
  std::printf("  enrollment results:");
  for (const auto& [code, count] : classes) std::printf("  %s x %d", enrollResultName(code).c_str(), count);
  std::printf("\n");
  report("single impression 1", single, threshold);
  char label[40];
  std::snprintf(label, sizeof label, "enrolled 1..%d", samples);
  report(label, enrolled, threshold);
  return 0;
}

}  // namespace ridgel::eval
