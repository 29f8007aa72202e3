// An ending signal during an in-place rewrite waits for the rewrite.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/file_writer.h"
#include "support/temp_folder.h"

namespace ridgel::tools {
namespace {

std::vector<std::uint8_t> contentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A file with a second name is rewritten in place. SIGTERM sent once its
// new content starts to land ends the tool only after the whole content
// is there. (A machine that writes it all before the signal comes checks
// less, never wrongly.)
TEST(FileWriterSignals, TermDuringAnInPlaceRewriteLeavesTheWholeNewContent) {
  const test::TempFolder folder;
  const std::string path = folder.file("scores.txt");
  {
    std::ofstream(path) << "earlier\n";
  }
  ASSERT_EQ(0, ::link(path.c_str(), folder.file("other-name.txt").c_str()));
  std::vector<std::uint8_t> content(96u << 20);
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<std::uint8_t>(i * 7 + i / 4096);
  struct stat before;
  ASSERT_EQ(0, ::stat(path.c_str(), &before));

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string error;
    const bool written = writeFileBytes(path, content.data(), content.size(), &error);
    ::_exit(written ? 0 : 1);
  }
  // Waits until the rewrite has begun (room reserved or bytes written),
  // then sends the signal.
  int status = 0;
  bool ended = false;
  for (;;) {
    if (::waitpid(child, &status, WNOHANG) == child) {
      ended = true;
      break;
    }
    struct stat now;
    if (::stat(path.c_str(), &now) == 0 && (now.st_blocks != before.st_blocks || now.st_size != before.st_size)) break;
    ::usleep(50);
  }
  if (!ended) {
    ::kill(child, SIGTERM);
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
  }
  // Either the signal ended it once the rewrite was over, or it came after.
  if (WIFSIGNALED(status)) {
    EXPECT_EQ(SIGTERM, WTERMSIG(status));
  } else {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_TRUE(contentOf(path) == content) << "the file was left half written";
}

}  // namespace
}  // namespace ridgel::tools
