// Detections made by hand or read from the NBIS reference dumps
// (data/mindtct-ref), and a detector that hands such a detection to the
// extractor in place of MINDTCT.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "features/extract/nbis_detection.h"
#include "nbis/minutiae.h"
#include "support/mindtct_ref.h"
#include "support/pgm.h"

namespace ridgel::test {

struct PlainMinutia {
  int x = 0;
  int y = 0;
  int direction = 0;  // NBIS units, 0..2 num_directions - 1
  double reliability = 0.0;
  int type = nbis::kRidgeEnding;
};

// Everything a detection hands out, as plain values.
struct PlainDetection {
  std::vector<PlainMinutia> minutiae;
  std::vector<int> qualityMap;
  std::vector<int> directionMap;  // empty: all -1
  int mapWidth = 0;
  int mapHeight = 0;
  std::vector<uint8_t> binary;
  int binaryWidth = 0;
  int binaryHeight = 0;
};

template <typename T>
T* mallocCopy(const std::vector<T>& v, std::size_t count) {
  auto* out = static_cast<T*>(std::malloc(std::max<std::size_t>(count, 1) * sizeof(T)));
  for (std::size_t i = 0; i < count; ++i) out[i] = i < v.size() ? v[i] : T{};
  return out;
}

// The detector's form of `plain`: every part malloc'ed, as MINDTCT hands
// them out.
inline NbisDetection toDetection(const PlainDetection& plain) {
  NbisDetection d;
  nbis::alloc_minutiae(&d.minutiae, static_cast<int>(plain.minutiae.size()) + 1);
  for (const PlainMinutia& p : plain.minutiae) {
    auto* m = static_cast<nbis::MINUTIA*>(std::calloc(1, sizeof(nbis::MINUTIA)));
    m->x = p.x;
    m->y = p.y;
    m->direction = p.direction;
    m->reliability = p.reliability;
    m->type = p.type;
    d.minutiae->list[d.minutiae->num++] = m;
  }
  const std::size_t blocks = static_cast<std::size_t>(plain.mapWidth) * plain.mapHeight;
  d.qualityMap = mallocCopy(plain.qualityMap, blocks);
  d.directionMap = mallocCopy(plain.directionMap.empty() ? std::vector<int>(blocks, -1)
                                                         : plain.directionMap,
                              blocks);
  d.lowContrastMap = mallocCopy(std::vector<int>{}, blocks);
  d.lowFlowMap = mallocCopy(std::vector<int>{}, blocks);
  d.highCurveMap = mallocCopy(std::vector<int>{}, blocks);
  d.mapWidth = plain.mapWidth;
  d.mapHeight = plain.mapHeight;
  d.binary = mallocCopy(plain.binary, plain.binary.size());
  d.binaryWidth = plain.binaryWidth;
  d.binaryHeight = plain.binaryHeight;
  return d;
}

// A detector that hands out `plain` (or fails with `failure` when it is not
// 0) and records the size of the image it was given.
struct FakeDetector {
  PlainDetection plain;
  int failure = 0;
  int calls = 0;
  int seenWidth = 0;
  int seenHeight = 0;
  std::vector<uint8_t> seenImage;

  MinutiaDetector detector() {
    return [this](const uint8_t* image, int w, int h, int, double, const nbis::LFSPARMS&,
                  NbisDetection& out) {
      ++calls;
      seenWidth = w;
      seenHeight = h;
      seenImage.assign(image, image + static_cast<std::size_t>(w) * h);
      if (failure != 0) return failure;
      out = toDetection(plain);
      return 0;
    };
  }
};

// A map of w x h blocks all of one value.
inline std::vector<int> uniformMap(int w, int h, int value) {
  return std::vector<int>(static_cast<std::size_t>(w) * h, value);
}

// One singular point of a synthetic orientation field, at block coordinates
// (bx, by): winding +1 a core, -1 a delta.
struct Singularity {
  double bx;
  double by;
  int winding;
};

// A w x h block direction map (32 directions) whose orientation turns by
// half the angle round each singularity: theta = sum of winding x
// atan2(dy, dx) / 2, rows growing downwards. The orientation of direction d
// is 5.625 d + 90 degrees (mod 180).
inline std::vector<int> orientationFieldMap(int w, int h, const std::vector<Singularity>& points) {
  constexpr double kDegreesPerRadian = 57.29577951308232;
  std::vector<int> map(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double theta = 0.0;
      for (const Singularity& s : points) {
        theta += s.winding * 0.5 * std::atan2(y - s.by, x - s.bx) * kDegreesPerRadian;
      }
      int d = static_cast<int>(std::lround((theta - 90.0) / 5.625)) % 32;
      if (d < 0) d += 32;
      map[static_cast<std::size_t>(y) * w + x] = d;
    }
  }
  return map;
}

// ---- Reference dumps -------------------------------------------------------

// Reads NAME.final.min: "x y ex ey direction reliability type num_nbrs
// [nbr rc]*". nullopt when missing or malformed.
inline std::optional<std::vector<PlainMinutia>> readFinalMinutiae(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::vector<PlainMinutia> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::istringstream fields(line);
    PlainMinutia m;
    int ex = 0, ey = 0, neighbours = 0;
    if (!(fields >> m.x >> m.y >> ex >> ey >> m.direction >> m.reliability >> m.type >>
          neighbours)) {
      return std::nullopt;
    }
    out.push_back(m);
    if (out.size() > 100000) return std::nullopt;
  }
  return out;
}

// The reference detection of one input of a set folder
// (".../mindtct-ref/product"), with the input image.
struct ReferenceCase {
  PlainDetection detection;
  mindtct::RefCase ref;
  PgmImage image;
};

inline std::optional<ReferenceCase> loadReferenceCase(const std::string& setDir,
                                                      const mindtct::RefCase& ref) {
  const std::string base = setDir + "/" + ref.group + "/" + ref.name;
  ReferenceCase c;
  c.ref = ref;
  auto image = readPgm(base + ".pgm");
  auto binary = readPgm(base + ".bin_final.pgm");
  auto minutiae = readFinalMinutiae(base + ".final.min");
  auto maps = mindtct::readMapFile(base + ".maps.txt");
  if (!image || !binary || !minutiae || !maps) return std::nullopt;
  const mindtct::RefMap* quality = mindtct::findMap(*maps, "QUALITY_MAP");
  const mindtct::RefMap* direction = mindtct::findMap(*maps, "DIRECTION_MAP");
  if (quality == nullptr || direction == nullptr) return std::nullopt;
  c.image = std::move(*image);
  c.detection.minutiae = std::move(*minutiae);
  c.detection.qualityMap = quality->values;
  c.detection.directionMap = direction->values;
  c.detection.mapWidth = quality->width;
  c.detection.mapHeight = quality->height;
  c.detection.binary = binary->pixels;
  c.detection.binaryWidth = binary->width;
  c.detection.binaryHeight = binary->height;
  return c;
}

}  // namespace ridgel::test
