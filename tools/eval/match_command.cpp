// ridgel-eval match: verifies the pairs of the FVC protocol on one library
// context per thread and reports EER, FMR100, FMR1000, ZeroFMR, score
// quantiles and verification speed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>

#include "common/api_support.h"
#include "common/file_writer.h"
#include "common/progress.h"
#include "eval/commands.h"
#include "eval/fvc_protocol.h"
#include "eval/metrics.h"
#include "eval/parallel.h"
#include "eval/template_folder.h"
#include "ridgel/ridgel.h"

namespace ridgel::eval {

const tools::CommandSpec kMatchSpec = {
    "ridgel-eval match",
    "TEMPLATEDIR [--protocol fvc|all] [--scores FILE] [--threads N]",
    "Verifies pairs of the FFF_I.tpt templates that extract wrote and reports EER, FMR100,\n"
    "FMR1000, ZeroFMR, score quantiles and verifications per second. Samples listed in\n"
    "TEMPLATEDIR/failed.txt take part as rejections (score 0). Failed verifications are counted\n"
    "by code, with the templates that fail even against themselves (or the pairs) named.\n"
    "  --protocol fvc  (default) genuine: every pair of impressions of one finger; impostor:\n"
    "                  impression 1 of each finger against impression 1 of every other finger\n"
    "  --protocol all  genuine as fvc; impostor: every impression against every impression of\n"
    "                  every other finger\n"
    "  --scores FILE   writes one line per pair, PROBE,GALLERY,SCORE: the FFF_I names (the\n"
    "                  probe is the later sample) and RdVerify's score; a pair with a failed\n"
    "                  extraction or verification scores 0\n"
    "  --threads N     " RIDGEL_THREADS_HELP
    "Progress goes to standard error when it is a terminal.\n"
    "Exit status: 0 done, 1 TEMPLATEDIR unusable, no pair could be verified or the scores file\n"
    "not written (one the user may not write, or in a missing folder, is refused before the\n"
    "work), 2 bad arguments.\n",
    {"protocol", "scores", "threads"},
    1,
    1};

namespace {

using Clock = std::chrono::steady_clock;
using tools::describeCode;

// One comparison. Each index comes from the WorkCounter exactly once, so only one worker writes a
// Pair, and the totals read it after all workers have joined.
struct Pair {
  std::size_t probe = 0;    // index of the query template
  std::size_t gallery = 0;  // index of the reference template
  bool genuine = false;
  int code = 0;             // RdVerify result; 0 also for pairs not run
  int score = 0;
  bool missing = false;     // a template is missing: scored 0, as a rejection
};

// The ids are built in the same order as t, so the probe and gallery indices that fvcPairs returns
// index t directly. Which pairs are genuine or impostor is decided in fvcPairs.
std::vector<Pair> buildPairs(const std::vector<TemplateEntry>& t, bool allImpostors) {
  std::vector<SampleId> ids;
  for (const TemplateEntry& e : t) ids.push_back({e.finger, e.impression});
  std::vector<Pair> pairs;
  for (const ComparisonPair& c : fvcPairs(ids, allImpostors)) {
    Pair p;
    p.probe = c.probe;
    p.gallery = c.gallery;
    p.genuine = c.genuine;
    pairs.push_back(p);
  }
  return pairs;
}

// Names what made verifications fail: the templates that fail even when
// verified against themselves, or, where neither template of a pair does,
// the pair.
class FailingTemplates {
 public:
  // Keeps a reference to templates, which must outlive this object. The context is used for the
  // self-verifications, on the calling thread.
  FailingTemplates(const std::vector<TemplateEntry>& templates, int context)
      : templates_(templates), context_(context) {}

  // "the templates that fail: 101_3, 102_1", "the pairs: 101_2 vs 101_1, ...".
  std::string describe(const std::vector<const Pair*>& failedPairs) {
    std::vector<std::string> names, pairNames;
    std::set<std::size_t> named;
    // Each template that fails against itself is named once, since the set removes repeats. A pair
    // is named only when neither of its templates fails alone. If 101_2 vs 101_1 and 101_3 vs
    // 101_1 both fail and only 101_1 fails alone, the text is "the templates that fail: 101_1".
    for (const Pair* p : failedPairs) {
      bool either = false;
      for (std::size_t t : {p->probe, p->gallery}) {
        if (!failsAlone(t)) continue;
        either = true;
        if (named.insert(t).second) names.push_back(templates_[t].stem);
      }
      if (!either) pairNames.push_back(templates_[p->probe].stem + " vs " + templates_[p->gallery].stem);
    }
    std::string text;
    if (!names.empty()) text = "the templates that fail: " + tools::firstNames(names, kNamesShown);
    if (!pairNames.empty()) {
      // When templates were already named, the pairs follow after "; other pairs: " so the two
      // kinds stay apart.
      text += (text.empty() ? "the pairs: " : "; other pairs: ") + tools::firstNames(pairNames, kNamesShown);
    }
    return text;
  }

 private:
  // Caches the result per template, so a template that appears in many failed pairs is verified
  // against itself only once. Any negative code counts as failing.
  bool failsAlone(std::size_t t) {
    auto it = failsAlone_.find(t);
    if (it == failsAlone_.end()) {
      int score = 0;
      const std::uint8_t* bytes = templates_[t].bytes.data();
      it = failsAlone_.emplace(t, RdVerify(bytes, bytes, &score, context_) < 0).first;
    }
    return it->second;
  }

  const std::vector<TemplateEntry>& templates_;
  const int context_;
  std::map<std::size_t, bool> failsAlone_;
};

// The samples without a template by what failed.txt records of them:
// "image not read: 101_2; extraction failed with -115 (RD_ERROR_...): 103_1".
std::string describeMissing(const std::vector<TemplateEntry>& templates) {
  // The map's key order sorts the kinds, so the text comes out the same from run to run.
  std::map<std::string, std::vector<std::string>> byKind;
  for (const TemplateEntry& e : templates) {
    if (!e.present) byKind[describeFailure(e.failure)].push_back(e.stem);
  }
  std::string text;
  for (const auto& [kind, names] : byKind) {
    tools::appendItem(&text, kind + ": " + tools::firstNames(names, kNamesShown), "; ");
  }
  return text;
}

// For an empty list, min and max print as 0, matching quantile's 0 for an empty list.
void printQuantiles(const char* label, const std::vector<double>& sorted) {
  std::printf("  %-9s n=%-6zu min %5.0f  p1 %6.1f  p5 %6.1f  p25 %6.1f  median %6.1f  p75 %6.1f  p95 %6.1f  p99 %6.1f  max %5.0f\n",
              label, sorted.size(), sorted.empty() ? 0.0 : sorted.front(), quantile(sorted, 0.01),
              quantile(sorted, 0.05), quantile(sorted, 0.25), quantile(sorted, 0.5),
              quantile(sorted, 0.75), quantile(sorted, 0.95), quantile(sorted, 0.99),
              sorted.empty() ? 0.0 : sorted.back());
}

void printRates(const char* label, const ErrorRates& r) {
  std::printf("  %-8s FNMR %6.2f%%  (FMR %6.3f%%, threshold %.0f)\n", label, 100.0 * r.fnmr, 100.0 * r.fmr,
              r.threshold);
}

}  // namespace

// The steps run in this order: parse and check the options, refuse an unwritable scores file,
// load, build pairs, choose threads, open contexts, verify, tally, write scores, print, then
// choose the exit status.
int runMatch(const std::vector<std::string>& args) {
  const tools::CommandSpec& spec = kMatchSpec;
  tools::CommandLine cl;
  // Any status other than kRunCommand, such as after --help or a parse error, is returned
  // unchanged.
  if (const int status = tools::parseArguments(spec, args, &cl); status != tools::kRunCommand) return status;
  std::string error, protocol;
  int threadsAsked = 0;
  if (!cl.getOneOf("protocol", "fvc", {"fvc", "all"}, &protocol, &error) ||
      !readThreadsOption(cl, &threadsAsked, &error)) {
    return tools::badArguments(spec, error);
  }
  // A scores file that cannot be written at all is refused before the work.
  if (cl.has("scores") && !tools::checkWritable(cl.get("scores", ""), &error)) return tools::inputFailed(spec, error);
  const std::string& folder = cl.positional[0];
  std::vector<TemplateEntry> templates;
  if (!loadTemplateFolder(folder, &templates, &error)) return tools::inputFailed(spec, error);
  std::vector<Pair> pairs = buildPairs(templates, protocol == "all");
  // With no pair there is nothing to measure, so the run fails before any context is opened.
  if (pairs.empty()) {
    return tools::inputFailed(spec, std::string("no FFF_I.") + kTemplateExtension + " pairs in " + folder);
  }
  std::string threadsShown;
  const int threads = chooseThreads(threadsAsked, pairs.size(), "pair", &threadsShown);
  tools::ContextSet contexts;
  // The set is opened for exactly the chosen number of threads. runOnWorkerContexts then makes
  // context w inside thread w.
  if (contexts.open(threads, &error) != RD_OK) return tools::inputFailed(spec, error);
  printBanner("match");
  std::printf("templates: %s, protocol %s, threads %s\n", describeFolder(templates, folder).c_str(),
              protocol.c_str(), threadsShown.c_str());
  // Flushed so the header is out before the long verification starts.
  std::fflush(stdout);

  WorkCounter work(pairs.size());
  const Clock::time_point start = Clock::now();
  tools::Progress progress(spec.name, pairs.size());
  // Workers pull pair indices from the shared counter until it runs dry. Each pair is written by
  // one thread only, so the pairs need no lock.
  const bool ran = runOnWorkerContexts(&contexts, threads, &work, [&](int, int context) {
    std::size_t i = 0;
    while (work.next(&i)) {
      Pair& p = pairs[i];
      const TemplateEntry& probe = templates[p.probe];
      const TemplateEntry& gallery = templates[p.gallery];
      // A pair with a sample that has no template keeps code 0 and score 0, so it counts as a
      // rejection.
      if (!probe.present || !gallery.present) {
        p.missing = true;
      } else {
        int score = 0;
        p.code = RdVerify(probe.bytes.data(), gallery.bytes.data(), &score, context);
        // A failed verification (a negative code) scores 0, so it too counts as a rejection in the
        // rates.
        p.score = p.code >= 0 ? score : 0;
      }
      progress.advance();
    }
  }, &error);
  progress.finish();
  // If a context could not be made, the counter was stopped and some pairs never ran, so no
  // results are reported.
  if (!ran) return tools::inputFailed(spec, error);
  // The time covers context creation inside the threads as well as the verifications.
  const double wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();

  std::vector<double> genuine, impostor;
  std::map<int, std::vector<const Pair*>> errors;  // the failed verifications by code
  int missing = 0, run = 0, genuineMatches = 0, impostorMatches = 0;
  for (const Pair& p : pairs) {
    (p.genuine ? genuine : impostor).push_back(p.score);
    if (p.missing) {
      ++missing;
      continue;
    }
    ++run;
    // Errors are grouped by code, and the map orders the codes ascending for the report.
    if (p.code < 0) errors[p.code].push_back(&p);
    // Counts the library's own match decisions, printed later beside the rates at its verify
    // threshold.
    if (p.code == RD_MATCH) ++(p.genuine ? genuineMatches : impostorMatches);
  }

  // A scores file that still cannot be written (a full disk) fails the run once the results are printed.
  std::string scoresError;
  if (cl.has("scores")) {
    std::string text;
    for (const Pair& p : pairs) {
      // One line per pair in fvcPairs order. Missing and failed pairs show score 0.
      text += templates[p.probe].stem + "," + templates[p.gallery].stem + "," + std::to_string(p.score) + "\n";
    }
    // A write failure is only recorded here and fails the run at the end, after the results are
    // printed.
    tools::writeFileBytes(cl.get("scores", ""), reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                          &scoresError);
  }

  std::printf("\npairs: %zu genuine, %zu impostor\n", genuine.size(), impostor.size());
  if (missing > 0) {
    std::printf("  %s with a sample without a template, scored 0 (rejected); %s\n",
                tools::counted(missing, "pair", "pairs").c_str(), describeMissing(templates).c_str());
  }
  int failed = 0;
  // Uses context 0 on this thread, which is free because all workers have joined.
  FailingTemplates failing(templates, contexts.context(0));
  for (const auto& [code, failedPairs] : errors) {
    std::printf("  %s failed with %s, scored 0; %s\n",
                tools::counted(failedPairs.size(), "verification", "verifications").c_str(), describeCode(code).c_str(),
                failing.describe(failedPairs).c_str());
    failed += static_cast<int>(failedPairs.size());
  }
  // True when every verification that ran failed, or when none ran (run and failed both 0) because
  // every pair had a missing template. In either case there are no real scores.
  if (run == failed) {
    std::printf("no pair could be verified: no error rates\n");
    std::fflush(stdout);
    // Reports the scores-file error first, discarding its status, so that both messages appear.
    // The status returned comes from the final call.
    if (!scoresError.empty()) tools::inputFailed(spec, scoresError);
    std::string why;
    // Joins the reasons that apply: pairs without templates, failed verifications, or both.
    if (missing > 0) why = tools::counted(missing, "pair with", "pairs with") + " a sample without a template";
    if (failed > 0) {
      tools::appendItem(&why, tools::counted(failed, "verification failed", "verifications failed"));
    }
    return tools::inputFailed(spec, "no pair could be verified: " + why);
  }
  const ScoreSet scores(genuine, impostor);
  const EqualErrorRate eer = scores.equalErrorRate();
  if (eer.valid) {
    std::printf("EER %.2f%%  (FVC interval %.2f%% .. %.2f%%; t1 %.0f, t2 %.0f)\n", 100.0 * eer.eer,
                100.0 * eer.low, 100.0 * eer.high, eer.t1.threshold, eer.t2.threshold);
    printRates("FMR100", scores.lowestFnmrAtFmr(0.01));
    printRates("FMR1000", scores.lowestFnmrAtFmr(0.001));
    printRates("ZeroFMR", scores.lowestFnmrAtFmr(0.0));
    // Each fvc impostor pair moves FMR by 100/n percent. With 450 pairs a step is about 0.22%, so
    // FMR1000's 0.1% target is met only at an FMR of 0.
    if (protocol == "fvc" && impostor.size() < 1000) {
      std::printf("  (%s: FMR steps of %.2f%%; --protocol all gives finer FMR100/FMR1000)\n",
                  tools::counted(impostor.size(), "impostor pair", "impostor pairs").c_str(), 100.0 / impostor.size());
    }
  } else {
    std::printf("EER not defined: both genuine and impostor pairs are needed\n");
  }
  int threshold = 0, rotation = 0;
  // The threshold is read from context 0. If the call does not return RD_OK, this line is left
  // out.
  if (RdGetVerifyParameters(&threshold, &rotation, contexts.context(0)) == RD_OK) {
    // ratesAt counts a match as score >= threshold, which can be set against the RD_MATCH counts
    // printed beside it.
    const ErrorRates r = scores.ratesAt(threshold);
    std::printf("at the library's verify threshold %d: FMR %.3f%%, FNMR %.2f%% (decisions: %d genuine and %d impostor matches)\n",
                threshold, 100.0 * r.fmr, 100.0 * r.fnmr, genuineMatches, impostorMatches);
  }
  std::printf("score quantiles:\n");
  printQuantiles("genuine", scores.genuine());
  printQuantiles("impostor", scores.impostor());
  // Leaves out missing pairs and failed verifications, so the speed counts only completed
  // verifications. The divisions are guarded against a zero time.
  const int verified = run - failed;
  std::printf("speed: %s in %.3f s on %s: %.0f verifications/s (%.0f per thread)\n",
              tools::counted(verified, "verification", "verifications").c_str(),
              wallSeconds, tools::counted(threads, "thread", "threads").c_str(),
              wallSeconds > 0 ? verified / wallSeconds : 0.0,
              wallSeconds > 0 ? verified / wallSeconds / threads : 0.0);
  // A scores file that could not be written turns an otherwise complete run into exit status 1.
  if (!scoresError.empty()) return tools::inputFailed(spec, scoresError);
  return tools::kExitOk;
}

}  // namespace ridgel::eval
