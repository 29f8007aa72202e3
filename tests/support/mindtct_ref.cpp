// Reference dump readers and the stage-by-stage comparison.
#include "support/mindtct_ref.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "nbis/binarize.h"
#include "nbis/blocks.h"
#include "nbis/dir2rad.h"
#include "nbis/high_curve_map.h"
#include "nbis/interpolate_direction_map.h"
#include "nbis/lfs_constants.h"
#include "nbis/maps_and_binary.h"
#include "nbis/morph_tf_map.h"
#include "nbis/padded_image.h"
#include "nbis/remove_incon_dirs.h"
#include "nbis/rot_grids.h"
#include "nbis/smooth_direction_map.h"
#include "support/pgm.h"

namespace ridgel::test::mindtct {

namespace {

// Limits for readMapFile: at most 64 sections, at most 4096 blocks per side, and values bounded in
// magnitude by kMaxValue, which parseInt also enforces.
constexpr int kMaxSections = 64;
constexpr int kMaxSide = 4096;
constexpr int64_t kMaxValue = 1000000;

// Parses a decimal integer token within [-kMaxValue, kMaxValue].
bool parseInt(const std::string& token, int64_t* value) {
  // Tokens longer than 12 characters are rejected before strtoll, so its result can never overflow
  // int64; an empty token is rejected outright.
  if (token.empty() || token.size() > 12) return false;
  char* end = nullptr;
  // The token must be consumed entirely: "12x" stops at 'x' and fails, and so does any value
  // outside -1000000..1000000.
  const int64_t v = std::strtoll(token.c_str(), &end, 10);
  if (end != token.c_str() + token.size() || v < -kMaxValue || v > kMaxValue) return false;
  *value = v;
  return true;
}

// Builds the difference text recorded in Agreement::first, for example "(3,2) ours 5 ref 7".
std::string cellText(int x, int y, int64_t ours, int64_t ref) {
  std::ostringstream out;
  out << "(" << x << "," << y << ") ours " << ours << " ref " << ref;
  return out.str();
}

}  // namespace

std::optional<std::string> readTextFile(const std::string& path) {
  // 16 << 20 is 16777216 bytes (16 MiB); larger files give nullopt rather than being read.
  constexpr std::streamoff kMaxTextFile = 16 << 20;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // The size comes from seeking to the end; a failed tellg returns -1, which the next check
  // rejects.
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0 || size > kMaxTextFile) return std::nullopt;
  in.seekg(0);
  std::string text(static_cast<size_t>(size), '\0');
  // An empty file skips the read and yields an empty string rather than nullopt.
  if (size > 0 && !in.read(text.data(), size)) return std::nullopt;
  return text;
}

// Sums the counts and keeps the earliest non-empty first difference, so accumulating parts in
// order reports the first part that differed.
void Agreement::add(const Agreement& other) {
  total += other.total;
  equal += other.equal;
  if (first.empty()) first = other.first;
}

std::optional<std::vector<RefMap>> readMapFile(const std::string& path) {
  const std::optional<std::string> text = readTextFile(path);
  if (!text) return std::nullopt;
  std::istringstream in(*text);
  std::vector<RefMap> maps;
  std::string name;
  // Each pass reads one section, starting at its name token; a clean end of input after a complete
  // section ends the loop, and a 65th section gives nullopt.
  while (in >> name) {
    if (static_cast<int>(maps.size()) >= kMaxSections) return std::nullopt;
    std::string ws, hs;
    int64_t w = 0, h = 0;
    if (!(in >> ws >> hs) || !parseInt(ws, &w) || !parseInt(hs, &h)) return std::nullopt;
    // With both sides at most 4096, w * h is at most 16777216, which the int64 product holds
    // without overflow.
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return std::nullopt;
    RefMap map;
    map.name = name;
    map.width = static_cast<int>(w);
    map.height = static_cast<int>(h);
    map.values.reserve(static_cast<size_t>(w * h));
    std::string token;
    // Exactly w * h value tokens are read, regardless of line breaks; a short section fails here,
    // and a surplus token is read as the next section's name, whose width and height must then
    // parse.
    for (int64_t i = 0; i < w * h; ++i) {
      int64_t v = 0;
      if (!(in >> token) || !parseInt(token, &v)) return std::nullopt;
      map.values.push_back(static_cast<int>(v));
    }
    maps.push_back(std::move(map));
  }
  return maps;
}

// Linear search; when names repeat, the earliest section wins.
const RefMap* findMap(const std::vector<RefMap>& maps, const std::string& name) {
  for (const RefMap& map : maps) {
    if (map.name == name) return &map;
  }
  return nullptr;
}

std::optional<std::vector<RefCase>> readIndex(const std::string& path) {
  const std::optional<std::string> text = readTextFile(path);
  if (!text) return std::nullopt;
  std::istringstream in(*text);
  std::string line;
  // The first line is treated as a header and skipped; a file with no lines at all gives nullopt.
  if (!std::getline(in, line)) return std::nullopt;  // header
  std::vector<RefCase> cases;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::vector<std::string> fields;
    std::istringstream row(line);
    std::string field;
    while (std::getline(row, field, '\t')) fields.push_back(field);
    // Caps the index at 10000 cases, in keeping with the other bounded readers.
    if (fields.size() < 5 || cases.size() >= 10000) return std::nullopt;
    RefCase c;
    c.group = fields[0];
    c.name = fields[1];
    int64_t w = 0, h = 0, ret = 0;
    if (!parseInt(fields[2], &w) || !parseInt(fields[3], &h) || !parseInt(fields[4], &ret)) {
      return std::nullopt;
    }
    c.width = static_cast<int>(w);
    c.height = static_cast<int>(h);
    c.ret = static_cast<int>(ret);
    cases.push_back(c);
  }
  return cases;
}

// total is always the reference's cell count, so on a size mismatch share() is 0 and the size
// message becomes the first difference. Cell i sits at (i % ow, i / ow): with ow = 10, i = 23 is
// block (3,2).
Agreement compareCells(const std::vector<int>& ours, int ow, int oh, const RefMap& ref) {
  Agreement result;
  result.total = static_cast<int64_t>(ref.width) * ref.height;
  if (ow != ref.width || oh != ref.height || ours.size() != ref.values.size()) {
    std::ostringstream out;
    out << "size " << ow << "x" << oh << " against " << ref.width << "x" << ref.height;
    result.first = out.str();
    return result;
  }
  for (size_t i = 0; i < ours.size(); ++i) {
    if (ours[i] == ref.values[i]) {
      ++result.equal;
    } else if (result.first.empty()) {
      result.first =
          cellText(static_cast<int>(i % ow), static_cast<int>(i / ow), ours[i], ref.values[i]);
    }
  }
  return result;
}

// The pixel counterpart of compareCells, using the same size check and the same row-major
// coordinates.
Agreement comparePixels(const std::vector<unsigned char>& ours, int ow, int oh,
                        const std::vector<unsigned char>& ref, int rw, int rh) {
  Agreement result;
  result.total = static_cast<int64_t>(rw) * rh;
  if (ow != rw || oh != rh || ours.size() != ref.size()) {
    std::ostringstream out;
    out << "size " << ow << "x" << oh << " against " << rw << "x" << rh;
    result.first = out.str();
    return result;
  }
  for (size_t i = 0; i < ours.size(); ++i) {
    if (ours[i] == ref[i]) {
      ++result.equal;
    } else if (result.first.empty()) {
      result.first = cellText(static_cast<int>(i % ow), static_cast<int>(i / ow), ours[i], ref[i]);
    }
  }
  return result;
}

namespace {

// Step n uses kStepNames[n - 1], the section names looked up in mapsteps.txt; runCase relies on
// this order matching steps 1 to 8.
const char* const kStepNames[] = {
    "S1_LOW_FLOW_MAP_AFTER_MORPH_TF",
    "S2_DIRECTION_MAP_AFTER_REMOVE_INCON_DIRS_1",
    "S3_DIRECTION_MAP_AFTER_SMOOTH_1",
    "S4_DIRECTION_MAP_AFTER_INTERPOLATE",
    "S5_DIRECTION_MAP_AFTER_REMOVE_INCON_DIRS_2",
    "S6_DIRECTION_MAP_AFTER_SMOOTH_2",
    "S7_DIRECTION_MAP_AFTER_SET_MARGIN",
    "S8_HIGH_CURVE_MAP",
};

// Keeps every map the chain reports.
class Recorder : public nbis::MapStepSink {
 public:
  // Stores copies of the maps so they outlive the chain's own buffers.
  void initialMaps(const nbis::InitialMaps& maps) override { initial = maps; }
  // Keyed by the step's integer value; if a step reports twice, the later map replaces the earlier
  // one.
  void step(nbis::MapStep step, const int* map, int mw, int mh) override {
    steps[static_cast<int>(step)] = std::vector<int>(map, map + static_cast<size_t>(mw) * mh);
  }
  nbis::InitialMaps initial;
  std::map<int, std::vector<int>> steps;
};

// Runs one map step alone on the reference's previous stage.
std::vector<int> runStep(int step, const std::vector<int>& input, const std::vector<int>& lcmap,
                         int mw, int mh, const nbis::Dir2Rad& dir2rad,
                         const nbis::LFSPARMS& lfsparms) {
  // Works on a copy, so the reference input is never changed. Steps 1 to 7 modify it in place,
  // while step 8 builds a new high-curve map from the input. An unknown step returns the input
  // unchanged.
  std::vector<int> map = input;
  switch (step) {
    case 1:
      nbis::morph_TF_map(map.data(), mw, mh);
      break;
    case 2:
    case 5:
      nbis::remove_incon_dirs(map.data(), mw, mh, dir2rad, lfsparms);
      break;
    case 3:
    case 6:
      nbis::smooth_direction_map(map.data(), lcmap.data(), mw, mh, dir2rad, lfsparms);
      break;
    case 4:
      nbis::interpolate_direction_map(map.data(), lcmap.data(), mw, mh, lfsparms);
      break;
    case 7:
      nbis::set_margin_blocks(map.data(), mw, mh, nbis::kInvalidDir);
      break;
    case 8:
      map = nbis::gen_high_curve_map(input.data(), mw, mh, lfsparms);
      break;
    default:
      break;
  }
  return map;
}

// binarize_V2 on our padded input with the reference's final direction map.
std::optional<std::vector<unsigned char>> binarizeFed(const PgmImage& image, const RefMap& dmap,
                                                      const nbis::LFSPARMS& p) {
  // Pads by the largest margin the binarisation windows and grids need, so every rotated grid
  // stays inside the padded image.
  const int pad =
      nbis::get_max_padding_V2(p.windowsize, p.windowoffset, p.dirbin_grid_w, p.dirbin_grid_h);
  nbis::PaddedImage padded;
  if (nbis::pad_uchar_image(&padded, image.pixels.data(), image.width, image.height, pad,
                            p.pad_value, 0) != 0) {
    return std::nullopt;
  }
  nbis::bits_8to6(&padded);
  nbis::RotGrids grids;
  if (nbis::init_rotgrids(&grids, image.width, image.height, pad, p.start_dir_angle,
                          p.num_directions, p.dirbin_grid_w, p.dirbin_grid_h,
                          nbis::GridAnchor::kCenter) != 0) {
    return std::nullopt;
  }
  // The reference map must cover every block of the image: a width of 300 with a blocksize of 8
  // has a last block index of 37, so dmap.width must be at least 38.
  if ((image.width - 1) / p.blocksize >= dmap.width ||
      (image.height - 1) / p.blocksize >= dmap.height) {
    return std::nullopt;
  }
  nbis::BinaryImage binary;
  nbis::binarize_V2(&binary, padded, dmap.values.data(), dmap.width, dmap.height, grids, p);
  return binary.pixels;
}

}  // namespace

CaseResult runCase(const std::string& setDir, const RefCase& ref, const nbis::LFSPARMS& lfsparms) {
  CaseResult result;
  result.ref = ref;
  // Every file of a case shares this base path and differs only in its suffix (.pgm,
  // .initmaps.txt, .mapsteps.txt, .maps.txt, .bin.pgm).
  const std::string base = setDir + "/" + ref.group + "/" + ref.name;
  const std::optional<PgmImage> image = readPgm(base + ".pgm");
  if (!image) {
    result.problem = "cannot read " + base + ".pgm";
    return result;
  }
  nbis::ImageMaps maps;
  nbis::BinaryImage binary;
  Recorder recorder;
  result.ret = nbis::gen_maps_and_binary(&maps, &binary, image->pixels.data(), image->width,
                                         image->height, lfsparms, &recorder);
  // When either side refused the input, only ret is filled and parts stays empty.
  if (ref.ret != 0 || result.ret != 0) return result;  // nothing dumped to compare

  const auto initmaps = readMapFile(base + ".initmaps.txt");
  const auto mapsteps = readMapFile(base + ".mapsteps.txt");
  const auto finalmaps = readMapFile(base + ".maps.txt");
  const std::optional<PgmImage> refbin = readPgm(base + ".bin.pgm");
  if (!initmaps || !mapsteps || !finalmaps || !refbin) {
    result.problem = "missing or malformed reference files for " + base;
    return result;
  }
  // Our final map size is the size every step map is compared at.
  const int mw = maps.mw;
  const int mh = maps.mh;

  const nbis::InitialMaps& init = recorder.initial;
  const std::pair<const char*, const std::vector<int>*> initial[] = {
      {"DIRECTION_MAP", &init.direction_map},
      {"LOW_CONTRAST_MAP", &init.low_contrast_map},
      {"LOW_FLOW_MAP", &init.low_flow_map}};
  // Initial maps are compared at the initial maps' own size, which the recorder reported.
  for (const auto& [name, ours] : initial) {
    const RefMap* r = findMap(*initmaps, name);
    if (r == nullptr) {
      result.problem = std::string("no ") + name + " in initmaps";
      return result;
    }
    result.parts[std::string("init.") + name] = compareCells(*ours, init.mw, init.mh, *r);
  }

  const nbis::Dir2Rad dir2rad = nbis::init_dir2rad(lfsparms.num_directions);
  // The loop above has already confirmed that this section exists, so ref_lcmap is not null here;
  // both step types that take a low-contrast map are fed the reference's initial map.
  const RefMap* ref_lcmap = findMap(*initmaps, "LOW_CONTRAST_MAP");
  // Each step is compared twice: our end-to-end map, then the step run alone on the reference's
  // previous stage. Using operator[] gives an empty vector for a step our chain never reported,
  // which compareCells records as a size difference.
  for (int step = 1; step <= 8; ++step) {
    const RefMap* r = findMap(*mapsteps, kStepNames[step - 1]);
    if (r == nullptr) {
      result.problem = std::string("no ") + kStepNames[step - 1];
      return result;
    }
    const std::string key = "S" + std::to_string(step);
    result.parts["step." + key] = compareCells(recorder.steps[step], mw, mh, *r);
    // Step 1 works on the initial low-flow map, step 2 starts the direction chain from the initial
    // direction map, and each later step takes the reference's output of the step before it.
    const RefMap* previous = step == 1   ? findMap(*initmaps, "LOW_FLOW_MAP")
                             : step == 2 ? findMap(*initmaps, "DIRECTION_MAP")
                                         : findMap(*mapsteps, kStepNames[step - 2]);
    // Feeding needs the previous stage, the low-contrast map and the expected map to share one
    // size; otherwise the case stops with a problem.
    if (previous == nullptr || previous->width != r->width || previous->height != r->height ||
        ref_lcmap->width != r->width || ref_lcmap->height != r->height) {
      result.problem = "reference steps of unequal sizes";
      return result;
    }
    const std::vector<int> fed =
        runStep(step, previous->values, ref_lcmap->values, r->width, r->height, dir2rad, lfsparms);
    result.parts["fed." + key] = compareCells(fed, r->width, r->height, *r);
  }

  const std::pair<const char*, const std::vector<int>*> finals[] = {
      {"DIRECTION_MAP", &maps.direction_map},
      {"LOW_CONTRAST_MAP", &maps.low_contrast_map},
      {"LOW_FLOW_MAP", &maps.low_flow_map},
      {"HIGH_CURVE_MAP", &maps.high_curve_map}};
  for (const auto& [name, ours] : finals) {
    const RefMap* r = findMap(*finalmaps, name);
    if (r == nullptr) {
      result.problem = std::string("no ") + name + " in maps";
      return result;
    }
    result.parts[std::string("final.") + name] = compareCells(*ours, mw, mh, *r);
  }

  // The final-map loop above has confirmed this section exists, so ref_dmap is not null here.
  const RefMap* ref_dmap = findMap(*finalmaps, "DIRECTION_MAP");
  const auto fed_bin = binarizeFed(*image, *ref_dmap, lfsparms);
  if (!fed_bin) {
    result.problem = "reference direction map does not fit the image";
    return result;
  }
  // The fed result is compared at the input image's size, while the reference binary keeps its own
  // stated size.
  result.parts["bin.fed"] = comparePixels(*fed_bin, image->width, image->height, refbin->pixels,
                                          refbin->width, refbin->height);
  // Our end-to-end binary image, compared against the same reference image, so a mismatch in "bin"
  // that "bin.fed" does not show comes from the maps rather than the binarisation.
  result.parts["bin"] = comparePixels(binary.pixels, binary.width, binary.height, refbin->pixels,
                                      refbin->width, refbin->height);
  return result;
}

}  // namespace ridgel::test::mindtct
