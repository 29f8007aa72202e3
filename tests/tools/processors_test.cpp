// The tools' default thread count follows the processors the process may
// run on, not the machine's count.
#include <gtest/gtest.h>
#include <sched.h>

#include <cstdio>
#include <string>

#include "common/processors.h"
#include "support/temp_folder.h"
#include "synthetic/synthetic_set.h"

namespace ridgel::tools {
namespace {

// Restricts the calling thread (and the processes it starts) to the first
// `count` processors of its mask while alive; the mask comes back after.
class AffinityRestriction {
 public:
  explicit AffinityRestriction(int count) {
    CPU_ZERO(&saved_);
    if (sched_getaffinity(0, sizeof saved_, &saved_) != 0) return;
    cpu_set_t fewer;
    CPU_ZERO(&fewer);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
      if (!CPU_ISSET(cpu, &saved_)) continue;
      CPU_SET(cpu, &fewer);
      ++taken;
    }
    applied_ = CPU_COUNT(&fewer) == count && sched_setaffinity(0, sizeof fewer, &fewer) == 0;
  }
  ~AffinityRestriction() {
    if (applied_) sched_setaffinity(0, sizeof saved_, &saved_);
  }
  bool applied() const { return applied_; }

 private:
  cpu_set_t saved_;
  bool applied_ = false;
};

// What ridgel-eval extract prints when run on folder with default threads.
std::string extractOutput(const std::string& folder) {
  const std::string command = std::string("'") + RIDGEL_EVAL_TOOL + "' extract '" + folder + "' '" + folder +
                              "/templates' 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "popen failed";
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

TEST(Processors, DefaultThreadsFollowTheAffinityMask) {
  EXPECT_GE(usableProcessorCount(), 1);
  const test::TempFolder folder;
  synth::SetParams params;
  params.fingers = 1;
  params.impressions = 3;
  params.master.width = 160;
  params.master.height = 200;
  std::string error;
  ASSERT_TRUE(synth::writeSyntheticSet(params, folder.path(), &error)) << error;
  for (const int count : {1, 2}) {
    const AffinityRestriction restriction(count);
    if (!restriction.applied()) {
      std::printf("skipped: cannot restrict this process to %d processors\n", count);
      continue;
    }
    EXPECT_EQ(count, usableProcessorCount());
    // Three images: a default above the mask's count would show as 3.
    const std::string out = extractOutput(folder.path());
    EXPECT_NE(std::string::npos, out.find(", threads " + std::to_string(count) + "\n")) << out;
  }
}

}  // namespace
}  // namespace ridgel::tools
