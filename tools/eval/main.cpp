// ridgel-eval: measures the library on a folder of fingerprint images the
// way fingerprint competitions do (extract, match, identify).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/api_support.h"
#include "eval/commands.h"

namespace ridgel::eval {

void printBanner(const char* command) {
  std::printf("ridgel-eval %s: Ridgel library %s, %s build\n", command, tools::libraryVersion().c_str(),
              tools::toolBuildType());
}

}  // namespace ridgel::eval

namespace {

void usage() {
  std::fprintf(stderr,
               "usage:\n"
               "  ridgel-eval extract DIR OUTDIR [--res DPI] [--format N] [--threads N]\n"
               "  ridgel-eval match TEMPLATEDIR [--protocol fvc|all] [--scores FILE] [--threads N]\n"
               "  ridgel-eval identify TEMPLATEDIR [--threads N]\n"
               "  ridgel-eval display IMAGE OUT.bmp [--res DPI] [--against IMAGE_OR_TEMPLATE]\n"
               "  ridgel-eval enroll DIR [--res DPI] [--samples N]\n"
               "Images are FFF_I.pgm (binary PGM) or FFF_I.bmp (8-bit palette), read at --res dpi (default\n"
               "500); templates are FFF_I.tpt in the library's own bytes (--format, default 0), and extract\n"
               "lists the samples it could not extract in failed.txt, which match scores as rejections.\n"
               "enroll: references enrolled from impressions 1..N (default 3) against impression 1 alone,\n"
               "verified with every later impression.\n"
               "--threads: one library context per thread (default: one per processor, at most 32).\n"
               "display draws IMAGE's minutiae (red, directions blue) and segments (green) into a 24-bit\n"
               "BMP; --against verifies a second image or template file first and draws the minutiae\n"
               "and segments that matched in magenta.\n"
               "Exit status: 0 done, 1 nothing could be extracted, verified or identified, 2 bad arguments.\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    usage();
    return 2;
  }
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "extract") return ridgel::eval::runExtract(args);
  if (command == "match") return ridgel::eval::runMatch(args);
  if (command == "identify") return ridgel::eval::runIdentify(args);
  if (command == "display") return ridgel::eval::runDisplay(args);
  if (command == "enroll") return ridgel::eval::runEnroll(args);
  usage();
  return command == "--help" || command == "-h" ? 0 : 2;
}
