// ridgel-eval extract against the library: the tool's wall time for the 80
// FVC2002 DB1_B images on one thread (a whole run: start, reading the images,
// extracting in the default format, writing the templates and failed.txt)
// and RdExtractEx's time for the same images in the same format, one core,
// measured in turn in the same run. Reports both per image and their ratio;
// fails when a template the tool wrote is not the bytes RdExtractEx gives.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ridgel/ridgel.h"
#include "support/pgm.h"
#include "support/test_data.h"

// Passed to posix_spawn so the tool inherits this process's environment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// stem, such as "101_1", names the template the tool writes as stem + ".tpt".
struct Sample {
  std::string stem;
  ridgel::test::PgmImage image;
};

// Up to 10 fingers times 8 impressions, 80 images. A file that is absent or unreadable is left out
// rather than failing the load.
std::vector<Sample> loadDb1b() {
  std::vector<Sample> samples;
  for (int finger = 101; finger <= 110; ++finger) {
    for (int impression = 1; impression <= 8; ++impression) {
      const std::string stem = std::to_string(finger) + "_" + std::to_string(impression);
      const std::string path = ridgel::test::dataPath("fvc2002/DB1_B/" + stem + ".pgm");
      if (path.empty()) continue;
      if (auto image = ridgel::test::readPgm(path)) samples.push_back({stem, std::move(*image)});
    }
  }
  return samples;
}

// Runs the tool with its output discarded; its exit status, or -1.
int runTool(const std::vector<std::string>& args) {
  // argv points into the strings of args, so args must outlive the spawn. The trailing nullptr
  // ends the list for posix_spawn.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Both output streams go to /dev/null, so the tool's printing never reaches the benchmark's
  // console.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // argv[0] is used as a path with no PATH search, so RIDGEL_EVAL_TOOL must name the executable's
  // location.
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // Gives -1 when the spawn fails, the wait fails, or the child did not exit normally, for example
  // when it was killed by a signal.
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::vector<unsigned char> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_EvalExtractAgainstRdExtractExDb1b(benchmark::State& state) {
  // Static, so the images are read once per process, not once per run.
  static const std::vector<Sample> samples = loadDb1b();
  const std::string folder = ridgel::test::dataPath("fvc2002/DB1_B");
  if (samples.empty() || folder.empty()) {
    state.SkipWithError("DB1_B images not found");
    return;
  }
  if (RdInitialize() != RD_OK) {
    state.SkipWithError("RdInitialize failed");
    return;
  }
  // mkdtemp rewrites the XXXXXX in place, which is why this is a writable array and not a literal
  // pointer.
  char outDir[] = "/tmp/ridgel-eval-extract-bench-XXXXXX";
  if (mkdtemp(outDir) == nullptr) {
    RdFinalize();
    state.SkipWithError("no temporary folder");
    return;
  }
  // One thread, to match the library side, which runs on this thread alone.
  const std::vector<std::string> tool = {RIDGEL_EVAL_TOOL, "extract", folder, outDir, "--threads", "1"};
  std::vector<std::vector<unsigned char>> templates(samples.size());
  double librarySeconds = 0.0, toolSeconds = 0.0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const ridgel::test::PgmImage& image = samples[i].image;
      // A 64 KiB zeroed buffer on every pass; size carries its capacity in and the written length
      // out.
      templates[i].assign(64 * 1024, 0);
      int size = static_cast<int>(templates[i].size());
      const int code = RdExtractEx(image.pixels.data(), image.width, image.height, 500, templates[i].data(), &size, 0,
                                   RD_TEMPLATE_DEFAULT);
      // A failed extraction is stored as empty. A template file the tool never wrote also reads
      // back as empty, so the two compare equal.
      templates[i].resize(code < 0 ? 0 : static_cast<std::size_t>(size));
    }
    // The library half runs first, then the tool, in the same iteration.
    const Clock::time_point between = Clock::now();
    const int status = runTool(tool);
    const Clock::time_point end = Clock::now();
    // Breaking here leaves this iteration out of both totals. The error also skips the comparison
    // loop below.
    if (status != 0) {
      state.SkipWithError("ridgel-eval extract failed");
      break;
    }
    librarySeconds += std::chrono::duration<double>(between - start).count();
    toolSeconds += std::chrono::duration<double>(end - between).count();
  }
  // Checks the last iteration's templates. The loop stops after the first mismatch, because
  // SkipWithError sets the error flag.
  for (std::size_t i = 0; i < samples.size() && !state.error_occurred(); ++i) {
    const std::vector<unsigned char> written = fileBytes(std::string(outDir) + "/" + samples[i].stem + ".tpt");
    if (written != templates[i]) state.SkipWithError(("not RdExtractEx's bytes: " + samples[i].stem).c_str());
  }
  // Reached after a tool failure too, so the temporary folder is removed once it exists.
  std::filesystem::remove_all(outDir);
  RdFinalize();
  // With 80 images and 5 iterations, images is 400, so 2 s of library time gives library_ms = 1000
  // × 2 / 400 = 5.
  const double images = static_cast<double>(samples.size()) * static_cast<double>(state.iterations());
  if (images > 0 && librarySeconds > 0) {
    state.counters["library_ms"] = 1000.0 * librarySeconds / images;
    state.counters["tool_ms"] = 1000.0 * toolSeconds / images;
    state.counters["tool_to_library"] = toolSeconds / librarySeconds;
  }
}

// A fixed 5 iterations, since each one starts a whole run of the tool.
BENCHMARK(BM_EvalExtractAgainstRdExtractExDb1b)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
