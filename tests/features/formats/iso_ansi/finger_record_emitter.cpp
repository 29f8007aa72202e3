// Writes ISO and ANSI records of a set of templates to stdout, one a line:
// "<name> <format code> <minutiae written> <hex bytes>", for the independent
// decoder check_finger_records.py. Every folder argument is searched for
// *.iso records, which are read and written again in both formats, and for
// *.pgm fingerprint images (500 dpi unless the folder name holds "DB2", 569
// dpi), whose extracted templates are written in both formats. With
// --stride N only every N-th image of a folder is extracted.
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "features/formats/iso_ansi/serializador_ansi.h"
#include "features/formats/iso_ansi/serializador_iso.h"
#include "features/formats/serializer_registry.h"
#include "features/template/rd_template.h"
#include "ridgel/ridgel.h"
#include "support/pgm.h"

namespace {

using ridgel::RdTemplate;

struct Spec {
  int x, y, type, angle;
};

// The counts plus one are passed to the constructor, so the empty template gets 1 and 1, not 0.
std::unique_ptr<RdTemplate> make(const std::vector<Spec>& minutiae,
                                 const std::vector<std::pair<int, int>>& segments, int width,
                                 int height, int quality) {
  auto t = std::make_unique<RdTemplate>(static_cast<int>(minutiae.size()) + 1,
                                        static_cast<int>(segments.size()) + 1);
  t->minutiaCount = static_cast<int>(minutiae.size());
  for (size_t i = 0; i < minutiae.size(); ++i) {
    t->minutiae[i].x = static_cast<int16_t>(minutiae[i].x);
    t->minutiae[i].y = static_cast<int16_t>(minutiae[i].y);
    t->minutiae[i].type = static_cast<uint8_t>(minutiae[i].type);
    t->minutiae[i].angle = static_cast<int16_t>(minutiae[i].angle);
  }
  t->segmentCount = static_cast<int>(segments.size());
  for (size_t i = 0; i < segments.size(); ++i) {
    t->segments[i].a = static_cast<uint16_t>(segments[i].first);
    t->segments[i].b = static_cast<uint16_t>(segments[i].second);
  }
  t->width = width;
  t->height = height;
  t->quality = static_cast<uint8_t>(quality);
  return t;
}

void emit(const std::string& name, const RdTemplate& t, int code) {
  // 256 KiB leaves room for the largest fixed case, with 200 minutiae and 32500 segments.
  std::vector<unsigned char> out(1 << 18);
  int size = static_cast<int>(out.size());
  if (t.serializaFormato(out.data(), &size, code) == nullptr) {
    std::printf("%s %d refused\n", name.c_str(), code);
    return;
  }
  int written = 0;
  // ANSI counts every minutia. ISO counts only types 1 and 2, so for "kinds" (types 10, 1, 0, 2,
  // 11, 1) the lines report 3 and 6.
  for (int i = 0; i < t.minutiaCount; ++i) {
    const int type = t.minutiae[i].type;
    if (code == ridgel::kFormatAnsi || type == 1 || type == 2) ++written;
  }
  std::printf("%s %d %d ", name.c_str(), code, written);
  // The output is lowercase hex, two digits per byte, with no separators.
  for (int i = 0; i < size; ++i) std::printf("%02x", out[static_cast<size_t>(i)]);
  std::printf("\n");
}

void emitBoth(const std::string& name, const RdTemplate& t) {
  emit(name, t, ridgel::kFormatIso);
  emit(name, t, ridgel::kFormatAnsi);
}

}  // namespace

int main(int argc, char** argv) {
  emitBoth("worked-example", *make({{100, 120, 1, 30}, {140, 90, 2, 200}}, {{0, 1}}, 300, 400, 255));
  // Types 10, 0 and 11 sit beside 1 and 2. Segment {9, 1} names a minutia index past the six
  // given.
  emitBoth("kinds", *make({{50, 50, 10, 10}, {10, 10, 1, 0}, {20, 20, 0, 0}, {30, 30, 2, 359},
                           {60, 60, 11, 0}, {70, 80, 1, 180}},
                          {{1, 3}, {0, 1}, {1, 2}, {3, 4}, {3, 5}, {9, 1}}, 300, 300, 42));
  // x = 350 lies beyond width 300, and y = 260 and 270 lie beyond height 200.
  emitBoth("outside-image", *make({{350, 20, 1, 0}, {10, 260, 2, 0}, {5, 270, 10, 0}}, {{0, 1}},
                                  300, 200, 50));
  emitBoth("empty", *make({}, {}, 0, 0, 255));
  std::vector<Spec> full;
  std::vector<std::pair<int, int>> many;
  // Here 255 minutiae alternate types 1 and 2, with x up to 762 inside width 800 and y from 600
  // down to 92.
  for (int i = 0; i < 255; ++i) full.push_back({i * 3, 600 - i * 2, 1 + i % 2, i});
  for (int i = 0; i < 3000; ++i) many.push_back({i % 255, (i * 7 + 1) % 255});
  emitBoth("full-view", *make(full, many, 800, 700, 99));
  // The 32500 identical segments over 200 minutiae test how the writers handle a very large
  // segment block.
  std::vector<std::pair<int, int>> huge(32500, {0, 1});
  emitBoth("large-seg-block", *make(std::vector<Spec>(200, {10, 10, 2, 0}), huge, 300, 300, 5));

  int stride = 1;
  std::vector<std::string> dirs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A non-numeric value parses as 0 and is raised to 1. A trailing "--stride" with no value is
    // taken as a folder name.
    if (arg == "--stride" && i + 1 < argc) {
      stride = std::max(1, std::atoi(argv[++i]));
    } else {
      dirs.push_back(arg);
    }
  }
  struct Image {
    std::string name, path;
    int res;
    std::vector<unsigned char> tpt;  // format 1; empty when extraction failed
  };
  std::vector<Image> images;
  for (const std::string& dir : dirs) {
    std::vector<std::string> files;
    // A folder that cannot be opened adds no files and prints nothing.
    if (DIR* d = opendir(dir.c_str())) {
      while (dirent* e = readdir(d)) files.push_back(e->d_name);
      closedir(d);
    }
    // Sorting makes both the output order and the stride selection independent of readdir order.
    std::sort(files.begin(), files.end());
    const int res = dir.find("DB2") != std::string::npos ? 569 : 500;
    int seen = 0;
    for (const std::string& file : files) {
      // Names of four characters or fewer get an empty extension, so a bare ".iso" is skipped.
      const std::string ext = file.size() > 4 ? file.substr(file.size() - 4) : "";
      if (ext == ".iso") {
        std::ifstream in(dir + "/" + file, std::ios::binary);
        const std::vector<unsigned char> bytes(std::istreambuf_iterator<char>(in), {});
        RdTemplate t(1, 1);
        if (t.deserializeBounded(ridgel::ByteView(bytes.data(), bytes.size())) == nullptr) {
          std::printf("%s unreadable\n", file.c_str());
          continue;
        }
        emitBoth(file, t);
      } else if (ext == ".pgm" && seen++ % stride == 0) {
        // When the folder has no '/', npos + 1 wraps to 0 and the whole folder name is kept.
        images.push_back({dir.substr(dir.find_last_of('/') + 1) + "/" + file, dir + "/" + file, res, {}});
      }
    }
  }
  // With no images, or if initialization fails, only the fixed cases and .iso lines have been
  // printed.
  if (images.empty() || RdInitialize() != RD_OK) return 0;
  // One context per thread, each extracting every kThreads-th image.
  constexpr int kThreads = 3;
  std::vector<std::thread> workers;
  for (int w = 0; w < kThreads; ++w) {
    // Each worker writes only elements i with i % 3 == w, and the vector is not resized while they
    // run.
    workers.emplace_back([&images, w] {
      int context = 0;
      // Worker 0 uses context 0. If another worker cannot create a context, its images keep an
      // empty tpt and later print as unreadable.
      if (w > 0 && RdCreateContext(&context) != RD_OK) return;
      for (size_t i = static_cast<size_t>(w); i < images.size(); i += kThreads) {
        const auto image = ridgel::test::readPgm(images[i].path);
        if (!image) continue;
        std::vector<unsigned char> tpt(1 << 16);
        int size = static_cast<int>(tpt.size());
        // A negative result leaves this image's tpt empty.
        if (RdExtract(image->pixels.data(), image->width, image->height, images[i].res, tpt.data(), &size,
                      context) < 0) {
          continue;
        }
        tpt.resize(static_cast<size_t>(size));
        images[i].tpt = std::move(tpt);
      }
    });
  }
  // All workers are joined before RdFinalize and before any tpt is read.
  for (std::thread& t : workers) t.join();
  RdFinalize();
  // Lines come out in the sorted image order, not in the order the threads finished.
  for (const Image& image : images) {
    RdTemplate t(1, 1);
    if (image.tpt.empty() ||
        t.deserializeBounded(ridgel::ByteView(image.tpt.data(), image.tpt.size())) == nullptr) {
      std::printf("%s unreadable\n", image.name.c_str());
      continue;
    }
    emitBoth(image.name, t);
  }
  return 0;
}
