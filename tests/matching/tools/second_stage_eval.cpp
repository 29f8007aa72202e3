// second_stage_eval: error rates of the matcher with and without the
// second-stage ridge comparison on an FVC image set.
//
// Extracts every FFF_I.pgm image of the folder with the engine context's
// extraction options plus the ridge map, keeps each template in format 3
// (which carries the polylines the ridge comparison reads), and verifies the
// pairs of the FVC protocol through one identification session per parameter
// set: the context's shipped verify set (first stage alone) and copies of it
// that switch the second stage on by each of its trigger rules. Prints, for
// the FVC protocol and the "all impostors" protocol, EER, FNMR at FMR 1% and
// 0.1%, the decision rates at the set's threshold and the mean time of one
// comparison.
//
// usage: second_stage_eval [FOLDER] [--fingers N] [--impressions N]
//                          [--threads N] [--fast]
// Exit 0 done, 1 an extraction or comparison failed, 2 bad usage,
// 77 the folder is missing (a skip for CTest).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "eval/fvc_protocol.h"
#include "eval/metrics.h"
#include "eval/parallel.h"
#include "features/extract/rd_module_extract.h"
#include "features/formats/serializador_template.h"
#include "frontend/context/ridgel_context.h"
#include "matching/session/rd_sessao_identificacao.h"
#include "support/pgm.h"
#include "support/test_data.h"

namespace {

using ridgel::ParametrosIdentificador;
using ridgel::RdSessaoIdentificacao;
using ridgel::eval::ComparisonPair;
using ridgel::eval::ErrorRates;
using ridgel::eval::SampleId;
using ridgel::eval::ScoreSet;
using Clock = std::chrono::steady_clock;

constexpr int kExitSkip = 77;
constexpr int kResolutionDpi = 500;
constexpr int kTemplateCapacity = 1 << 20;

struct Sample {
  SampleId id;
  std::vector<unsigned char> bytes;  // format 3
};

// One parameter set under test and what its run produced.
struct Variant {
  std::string name;
  ParametrosIdentificador parametros;
  std::vector<int> scores;  // final score per pair
  std::vector<int> codes;   // session result per pair
  std::vector<int> bonus;   // second-stage bonus per pair
  double seconds = 0.0;
};

bool extractAll(const std::string& folder, int fingers, int impressions, std::vector<Sample>* out) {
  ridgel::ExtractOptions options = ridgel::RidgelContext::contextExtractOptions();
  options.ridgeMap = 1;
  ridgel::RdModuleExtract extractor(&options, nullptr);
  std::vector<unsigned char> buffer(kTemplateCapacity);
  bool ok = true;
  for (int finger = 101; finger < 101 + fingers; ++finger) {
    for (int impression = 1; impression <= impressions; ++impression) {
      const std::string name = std::to_string(finger) + "_" + std::to_string(impression);
      const auto image = ridgel::test::readPgm(folder + "/" + name + ".pgm");
      if (!image) {
        std::fprintf(stderr, "%s: not read\n", name.c_str());
        ok = false;
        continue;
      }
      const int result = extractor.extract(image->pixels.data(), image->width, image->height,
                                           kResolutionDpi, kResolutionDpi);
      int size = kTemplateCapacity;
      if (result != ridgel::kExtractOk ||
          extractor.serializeTemplate(buffer.data(), ridgel::kFormat3, &size) != ridgel::kExtractOk) {
        // A failed extraction stays in the protocol: its pairs score 0.
        std::fprintf(stderr, "%s: extraction failed (%d)\n", name.c_str(), result);
        ok = false;
        out->push_back({{finger, impression}, {}});
        continue;
      }
      out->push_back({{finger, impression}, std::vector<unsigned char>(buffer.begin(), buffer.begin() + size)});
    }
  }
  return ok;
}

// Verifies every pair on `threads` sessions of the variant's set; each
// pair's time is its own, so the mean is the time of one comparison.
bool run(Variant& v, const std::vector<Sample>& samples, const std::vector<ComparisonPair>& pairs,
         int threads) {
  v.scores.assign(pairs.size(), 0);
  v.codes.assign(pairs.size(), ridgel::kResultadoNaoCasou);
  v.bonus.assign(pairs.size(), 0);
  std::vector<double> seconds(pairs.size(), 0.0);
  std::atomic<bool> ok{true};
  ridgel::eval::WorkCounter work(pairs.size());
  ridgel::eval::runOnWorkers(threads, [&](int) {
    RdSessaoIdentificacao sessao(nullptr, &v.parametros, &ridgel::kContextTemplateLimits, 0);
    std::size_t i = 0;
    while (work.next(&i)) {
      const Sample& probe = samples[pairs[i].probe];
      const Sample& gallery = samples[pairs[i].gallery];
      if (probe.bytes.empty() || gallery.bytes.empty()) continue;
      int32_t score = 0;
      const Clock::time_point start = Clock::now();
      const int32_t code = sessao.verifica(probe.bytes.data(), gallery.bytes.data(), &score);
      seconds[i] = std::chrono::duration<double>(Clock::now() - start).count();
      if (code < 0) {
        ok = false;
        score = 0;
      }
      v.scores[i] = score;
      v.codes[i] = code;
      v.bonus[i] = sessao.bonusSegundoEstagio();
    }
  });
  for (double s : seconds) v.seconds += s;
  return ok;
}

// The rates of one variant over the pairs `keep` selects.
template <typename Keep>
void report(const Variant& v, const std::vector<ComparisonPair>& pairs, Keep keep) {
  std::vector<double> genuine, impostor;
  int genuineMatches = 0, impostorMatches = 0, lifted = 0;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (!keep(pairs[i])) continue;
    (pairs[i].genuine ? genuine : impostor).push_back(v.scores[i]);
    if (v.codes[i] == ridgel::kResultadoCasou) ++(pairs[i].genuine ? genuineMatches : impostorMatches);
    lifted += v.bonus[i] > 0;
  }
  const ScoreSet set(genuine, impostor);
  const auto eer = set.equalErrorRate();
  const ErrorRates fmr100 = set.lowestFnmrAtFmr(0.01);
  const ErrorRates fmr1000 = set.lowestFnmrAtFmr(0.001);
  const double gar = genuine.empty() ? 0.0 : 100.0 * genuineMatches / genuine.size();
  const double fmr = impostor.empty() ? 0.0 : 100.0 * impostorMatches / impostor.size();
  std::printf("  %-22s %6.2f%% [%5.2f..%5.2f]  %6.2f%%  %6.2f%%  %6.2f%% / %6.3f%%  %5d\n", v.name.c_str(),
              100.0 * eer.eer, 100.0 * eer.low, 100.0 * eer.high, 100.0 * fmr100.fnmr,
              100.0 * fmr1000.fnmr, gar, fmr, lifted);
}

void printHeader(const char* protocol, std::size_t genuine, std::size_t impostor) {
  std::printf("\nprotocol %s: %zu genuine, %zu impostor pairs\n", protocol, genuine, impostor);
  std::printf("  %-22s %-22s %-7s  %-7s  %-19s  %s\n", "parameter set", "EER [interval]", "FMR100",
              "FMR1000", "match rate gen/imp", "bonus>0");
}

// fast: only the sets whose second stage compares few pairs (the first
// stage, rules 1 and 4).
std::vector<Variant> variants(bool fast) {
  const ParametrosIdentificador shipped = ridgel::RidgelContext::kInitialVerifySet;
  std::vector<Variant> v;
  v.push_back({"shipped (first stage)", shipped, {}, {}, {}, 0.0});
  // Rule 1: below the threshold but above this score, the match's own pairs.
  for (int32_t limiar : {5, 10}) {
    ParametrosIdentificador p = shipped;
    p.limiarSegundoEstagio = limiar;
    v.push_back({"rule 1, score > " + std::to_string(limiar), p, {}, {}, {}, 0.0});
  }
  // Rules 2 to 4 for every template of the context (at most 100 minutiae).
  const int32_t every = ridgel::kContextTemplateLimits.maxMinutiae;
  ParametrosIdentificador todos = shipped;
  todos.minuciasTodosPares = every;
  if (!fast) v.push_back({"rule 2, all pairs", todos, {}, {}, {}, 0.0});
  ParametrosIdentificador lista = shipped;
  lista.minuciasListaPares = every;
  if (!fast) v.push_back({"rule 3, candidate list", lista, {}, {}, {}, 0.0});
  ParametrosIdentificador grafo = shipped;
  grafo.minuciasGrafoPares = every;
  v.push_back({"rule 4, fresh graph", grafo, {}, {}, {}, 0.0});
  // Rule 1 where the match scored, else the candidate list.
  ParametrosIdentificador misto = lista;
  misto.limiarSegundoEstagio = 5;
  if (!fast) v.push_back({"rule 1 (>5), else 3", misto, {}, {}, {}, 0.0});
  return v;
}

int usage() {
  std::fprintf(stderr, "usage: second_stage_eval [FOLDER] [--fingers 1..10] [--impressions 2..8] "
                       "[--threads 1..64] [--fast]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // The shared data folder ($RIDGEL_DATA_DIR or ../shared/data), as every data test finds it.
  std::string folder = ridgel::test::dataPath("fvc2002/DB1_B");
  int fingers = 10;
  int impressions = 8;
  int threads = 1;
  bool fast = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--fingers" || a == "--impressions" || a == "--threads") && i + 1 < argc) {
      const int n = std::atoi(argv[++i]);
      const int low = a == "--impressions" ? 2 : 1;
      const int high = a == "--fingers" ? 10 : a == "--impressions" ? 8 : 64;
      if (n < low || n > high) return usage();
      (a == "--fingers" ? fingers : a == "--impressions" ? impressions : threads) = n;
    } else if (a == "--fast") {
      fast = true;
    } else if (!a.empty() && a[0] != '-') {
      folder = a;
    } else {
      return usage();
    }
  }
  if (!ridgel::test::readPgm(folder + "/101_1.pgm")) {
    std::printf("no images in %s: skipped\n", folder.empty() ? "the shared data folder" : folder.c_str());
    return kExitSkip;
  }

  std::vector<Sample> samples;
  const Clock::time_point start = Clock::now();
  bool ok = extractAll(folder, fingers, impressions, &samples);
  std::printf("%s: %zu images extracted with the ridge map in %.1f s\n", folder.c_str(), samples.size(),
              std::chrono::duration<double>(Clock::now() - start).count());

  std::vector<SampleId> ids;
  for (const Sample& s : samples) ids.push_back(s.id);
  // The "all" pairs hold the FVC pairs: genuine pairs and impression 1
  // against impression 1.
  const std::vector<ComparisonPair> pairs = ridgel::eval::fvcPairs(ids, true);
  const auto fvc = [&](const ComparisonPair& p) {
    return p.genuine || (samples[p.probe].id.impression == 1 && samples[p.gallery].id.impression == 1);
  };
  const auto all = [](const ComparisonPair&) { return true; };

  std::vector<Variant> vs = variants(fast);
  for (Variant& v : vs) ok = run(v, samples, pairs, threads) && ok;

  std::size_t genuine = 0, fvcImpostor = 0;
  for (const ComparisonPair& p : pairs) {
    genuine += p.genuine;
    fvcImpostor += !p.genuine && fvc(p);
  }
  printHeader("fvc", genuine, fvcImpostor);
  for (const Variant& v : vs) report(v, pairs, fvc);
  printHeader("all", genuine, pairs.size() - genuine);
  for (const Variant& v : vs) report(v, pairs, all);
  std::printf("\nmean time per comparison (%zu pairs on %d threads)\n", pairs.size(), threads);
  for (const Variant& v : vs) {
    std::printf("  %-22s %8.1f us\n", v.name.c_str(), 1e6 * v.seconds / static_cast<double>(pairs.size()));
  }
  if (!ok) std::printf("\nsome extractions or comparisons failed (see above)\n");
  return ok ? 0 : 1;
}
