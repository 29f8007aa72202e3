// ridgel-eval identify: 1:N throughput. Each template is prepared once as
// the query and identified against all others, on one library context per
// thread; reports identifications per second and the rank-1 rate. A query is
// a rank-1 hit only when its best mate scores above every candidate of
// another finger: a tie with an impostor is a miss.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <map>
#include <set>

#include "common/api_support.h"
#include "common/progress.h"
#include "eval/commands.h"
#include "eval/parallel.h"
#include "eval/template_folder.h"
#include "ridgel/ridgel.h"

namespace ridgel::eval {

const tools::CommandSpec kIdentifySpec = {
    "ridgel-eval identify",
    "TEMPLATEDIR [--threads N]",
    "1:N speed and rank-1 rate: each FFF_I.tpt template of TEMPLATEDIR is prepared once as the\n"
    "query (RdIdentifyPrepare) and identified against all the others (RdIdentify). Failed\n"
    "preparations and identifications are counted by code, with the templates named. The rate\n"
    "counts every sample with another of its finger, also those listed in failed.txt and those\n"
    "that could not be prepared or searched, which are misses; a failed candidate never matches.\n"
    "A query is a rank-1 hit only when its best mate scores strictly above every candidate of\n"
    "another finger: a tie with another finger is a miss. The speed counts the identifications\n"
    "that answered; failed ones are counted apart.\n"
    "  --threads N   " RIDGEL_THREADS_HELP
    "Progress goes to standard error when it is a terminal.\n"
    "Exit status: 0 done, 1 TEMPLATEDIR unusable, fewer than two templates or every\n"
    "identification failed, 2 bad arguments.\n",
    {"threads"},
    1,
    1};

namespace {

using Clock = std::chrono::steady_clock;
using tools::describeCode;

// One cache line or more per worker, so that the counters every
// identification updates are not shared between cores.
struct alignas(64) WorkerStats {
  // Counts only calls that returned a code of zero or more; refused calls go to errors instead.
  std::int64_t identifications = 0;  // those that answered with a score
  double identifySeconds = 0.0;      // time inside RdIdentify for those
  // A set, so a candidate that several queries found refused is named once per code.
  std::map<int, std::set<std::size_t>> failedCandidates;  // by code: the candidates RdIdentify refused
  // Refused RdIdentify calls per negative code, counting every call, so one candidate refused by
  // ten queries adds ten.
  std::map<int, int> errors;
};

// One per template of t, written only by the worker that drew its index from the WorkCounter.
struct QueryResult {
  int prepareCode = 0;
  bool searched = false;  // at least one identification answered
  // Stays -1 when no candidate of the query's finger answered, including when its only mate has no
  // template.
  int bestMateScore = -1;   // best score of a candidate of the query's finger
  int bestOtherScore = -1;  // best score of a candidate of any other finger
  // With mate 40 and other 40 the query misses; with mate 40 and no other candidate answering (-1)
  // it hits.
  bool rank1Correct() const { return bestMateScore >= 0 && bestMateScore > bestOtherScore; }
};

}  // namespace

int runIdentify(const std::vector<std::string>& args) {
  const tools::CommandSpec& spec = kIdentifySpec;
  tools::CommandLine cl;
  if (const int status = tools::parseArguments(spec, args, &cl); status != tools::kRunCommand) return status;
  std::string error;
  int threadsAsked = 0;
  if (!readThreadsOption(cl, &threadsAsked, &error)) return tools::badArguments(spec, error);
  const std::string& folder = cl.positional[0];
  std::vector<TemplateEntry> all;
  if (!loadTemplateFolder(folder, &all, &error)) return tools::inputFailed(spec, error);
  const std::string folderShown = describeFolder(all, folder);
  // A query has a mate when its finger has another sample, with a template or not.
  std::map<int, int> samplesOfFinger;
  int withoutTemplateWithMate = 0;
  for (const TemplateEntry& e : all) ++samplesOfFinger[e.finger];
  // Every finger is already a key of samplesOfFinger, so operator[] here adds none.
  const auto hasMate = [&](const TemplateEntry& e) { return samplesOfFinger[e.finger] > 1; };
  std::vector<TemplateEntry> t;
  // Only entries with a template are moved into t; the others are never searched but still count
  // toward the rate.
  for (TemplateEntry& e : all) {
    if (e.present) {
      t.push_back(std::move(e));
    } else if (hasMate(e)) {
      ++withoutTemplateWithMate;
    }
  }
  // With one template there would be no gallery to identify against.
  if (t.size() < 2) {
    return tools::inputFailed(spec, std::string("fewer than two FFF_I.") + kTemplateExtension + " templates in " +
                                        folder);
  }
  std::string threadsShown;
  const int threads = chooseThreads(threadsAsked, t.size(), "template", &threadsShown);
  tools::ContextSet contexts;
  if (contexts.open(threads, &error) != RD_OK) return tools::inputFailed(spec, error);
  printBanner("identify");
  std::printf("templates: %s; gallery: all the other templates, threads %s\n", folderShown.c_str(),
              threadsShown.c_str());
  std::fflush(stdout);

  // One slot per worker, reached by its index w, so workers update their stats without a lock.
  std::vector<WorkerStats> stats(static_cast<std::size_t>(threads));
  std::vector<QueryResult> results(t.size());
  WorkCounter work(t.size());
  const Clock::time_point start = Clock::now();
  tools::Progress progress(spec.name, t.size());
  const bool ran = runOnWorkerContexts(&contexts, threads, &work, [&](int w, int context) {
    WorkerStats& s = stats[static_cast<std::size_t>(w)];
    std::size_t q = 0;
    while (work.next(&q)) {
      QueryResult& r = results[q];
      // Prepares the query on this worker's context before any RdIdentify call there uses it; each
      // context serves one query at a time.
      r.prepareCode = RdIdentifyPrepare(t[q].bytes.data(), context);
      // An unprepared query leaves searched false and both scores at -1, so it is reported by code
      // and scored as a miss.
      if (r.prepareCode < 0) {
        progress.advance();
        continue;
      }
      for (std::size_t c = 0; c < t.size(); ++c) {
        if (c == q) continue;
        int score = 0;
        // Only the RdIdentify call is timed, and the time is kept only when the call answers.
        const Clock::time_point t0 = Clock::now();
        const int code = RdIdentify(t[c].bytes.data(), &score, context);
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        // A refused candidate leaves both best scores unchanged, so it can neither make nor spoil
        // a hit.
        if (code < 0) {
          ++s.errors[code];
          s.failedCandidates[code].insert(c);
          continue;
        }
        s.identifySeconds += seconds;
        ++s.identifications;
        r.searched = true;
        // A candidate of the query's finger raises the mate score, any other the impostor score:
        // mates 35 and 52 against others 20 and 48 give 52 over 48, a hit.
        int& best = t[c].finger == t[q].finger ? r.bestMateScore : r.bestOtherScore;
        best = std::max(best, score);
      }
      progress.advance();
    }
  }, &error);
  // The progress display is finished before the table goes to standard output.
  progress.finish();
  if (!ran) return tools::inputFailed(spec, error);
  const double wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();

  std::int64_t total = 0;
  std::map<int, int> errors;
  std::map<int, std::set<std::size_t>> failedCandidates;
  std::map<int, std::vector<std::string>> prepareErrors;  // by code: the queries not prepared
  std::printf("\n%-7s %16s %10s %16s\n", "thread", "identifications", "seconds", "identifications/s");
  // Sums per-worker counts and unions failed-candidate sets, since one candidate may be refused on
  // several workers.
  for (int w = 0; w < threads; ++w) {
    const WorkerStats& s = stats[static_cast<std::size_t>(w)];
    total += s.identifications;
    for (const auto& [code, n] : s.errors) errors[code] += n;
    for (const auto& [code, c] : s.failedCandidates) failedCandidates[code].insert(c.begin(), c.end());
    // The per-thread rate divides by time inside RdIdentify, not by wall time.
    std::printf("%-7d %16" PRId64 " %10.3f %16.0f\n", w, s.identifications, s.identifySeconds,
                s.identifySeconds > 0 ? s.identifications / s.identifySeconds : 0.0);
  }
  // Every query with a mate counts; one that could not be searched is a miss.
  int withMate = withoutTemplateWithMate, correct = 0, notPrepared = 0, notSearched = 0;
  for (std::size_t q = 0; q < results.size(); ++q) {
    const QueryResult& r = results[q];
    // Preparation errors are gathered for every query, with or without a mate, before the mate
    // check.
    if (r.prepareCode < 0) prepareErrors[r.prepareCode].push_back(t[q].stem);
    if (!hasMate(t[q])) continue;
    ++withMate;
    // The first failing condition decides the miss kind, so each query with a mate lands in at
    // most one of notPrepared, notSearched and correct.
    if (r.prepareCode < 0) {
      ++notPrepared;
    } else if (!r.searched) {
      ++notSearched;
    } else if (r.rank1Correct()) {
      ++correct;
    }
  }
  std::int64_t failed = 0;
  // Total refused identifications, printed beside, not inside, the answered count.
  for (const auto& kv : errors) failed += kv.second;
  // The wall rate divides only the answered identifications by the whole search time.
  std::printf("total: %s in %.3f s wall: %.0f identifications/s on %s",
              tools::counted(static_cast<std::size_t>(total), "identification", "identifications").c_str(),
              wallSeconds, wallSeconds > 0 ? total / wallSeconds : 0.0,
              tools::counted(threads, "thread", "threads").c_str());
  if (failed > 0) {
    std::printf("; %s apart", tools::counted(static_cast<std::size_t>(failed), "failed identification",
                                              "failed identifications").c_str());
  }
  std::printf("\n");
  for (const auto& [code, names] : prepareErrors) {
    std::printf("  %s not prepared: %s: %s\n", tools::counted(names.size(), "query", "queries").c_str(),
                describeCode(code).c_str(), tools::firstNames(names, kNamesShown).c_str());
  }
  // n counts refused calls and names the distinct candidates, so n can be larger than the names
  // listed.
  for (const auto& [code, n] : errors) {
    std::vector<std::string> names;
    for (std::size_t c : failedCandidates[code]) names.push_back(t[c].stem);
    std::printf("  %s failed: %s, with the %s %s\n", tools::counted(n, "identification", "identifications").c_str(),
                describeCode(code).c_str(), names.size() == 1 ? "candidate" : "candidates",
                tools::firstNames(names, kNamesShown).c_str());
  }
  // withMate already includes samples without a template, so it is positive whenever any finger
  // has two samples.
  if (withMate > 0) {
    std::string unsearched;
    for (const auto& [count, what] : {std::pair<int, const char*>{notPrepared, "not prepared"},
                                      {withoutTemplateWithMate, "without a template"},
                                      {notSearched, "every identification failed"}}) {
      if (count > 0) tools::appendItem(&unsearched, std::to_string(count) + " " + what);
    }
    // Three unprepared, two without a template and one unsearched give six misses that could not
    // be searched.
    const int failures = notPrepared + withoutTemplateWithMate + notSearched;
    // For example 45 correct of 50 queries with a mate prints 90.00%.
    std::printf("rank-1 identification rate: %.2f%% (%d of %s with a mate in the gallery", 100.0 * correct / withMate,
                correct, tools::counted(static_cast<std::size_t>(withMate), "query", "queries").c_str());
    if (failures > 0) {
      std::printf("; %d of the misses could not be searched: %s", failures, unsearched.c_str());
    }
    std::printf(")\n");
  }
  // Exits 0 once any identification answered, however low the rank-1 rate.
  if (total > 0) return tools::kExitOk;
  // Flushes standard output so that the rows above are written before the error.
  std::fflush(stdout);
  std::size_t unprepared = 0;
  for (const auto& [code, names] : prepareErrors) unprepared += names.size();
  std::string why;
  if (unprepared > 0) why = tools::counted(unprepared, "query not prepared", "queries not prepared");
  if (failed > 0) {
    tools::appendItem(&why, tools::counted(static_cast<std::size_t>(failed), "identification failed",
                                           "identifications failed"));
  }
  // The reason lists unprepared queries and failed identifications, whichever occurred.
  return tools::inputFailed(spec, "no identification succeeded: " + why);
}

}  // namespace ridgel::eval
