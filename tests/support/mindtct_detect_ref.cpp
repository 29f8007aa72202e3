// Minutia list readers and the fed detection comparison.
#include "support/mindtct_detect_ref.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <tuple>

#include "nbis/detect_minutiae.h"
#include "nbis/maps_and_binary.h"
#include "nbis/scan_minutiae.h"
#include "support/pgm.h"

namespace ridgel::test::mindtct {

namespace {

// Limit on the minutia lines read from one file and on the count a section header may declare.
constexpr int kMaxLines = 100000;

// Accepts exactly eight integers, each within ±100000, with nothing after them. Reading into
// int64_t makes a huge value fail the range check instead of overflowing the stream. For example,
// "10 20 10 19 8 1 1 0" parses, but the same line with " x" appended fails.
bool parseMinutiaLine(const std::string& line, RefMinutia* m) {
  std::istringstream in(line);
  int64_t v[8];
  for (int64_t& value : v) {
    if (!(in >> value) || value < -100000 || value > 100000) return false;
  }
  std::string rest;
  if (in >> rest) return false;
  *m = RefMinutia{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                  static_cast<int>(v[3]), static_cast<int>(v[4]), static_cast<int>(v[5]),
                  static_cast<int>(v[6]), static_cast<int>(v[7])};
  return true;
}

struct MinutiaeDeleter {
  // Releases the list with the library's own free_minutiae.
  void operator()(nbis::MINUTIAE* m) const { nbis::free_minutiae(m); }
};
using MinutiaeList = std::unique_ptr<nbis::MINUTIAE, MinutiaeDeleter>;

MinutiaeList newList() {
  nbis::MINUTIAE* raw = nullptr;
  // Returns an empty pointer when allocation fails, and every caller checks for it.
  if (nbis::alloc_minutiae(&raw, nbis::kMaxMinutiae) != 0) return MinutiaeList();
  return MinutiaeList(raw);
}

}  // namespace

std::string RefMinutia::text() const {
  std::ostringstream out;
  // Same order and spacing as the lines parseMinutiaLine reads.
  out << x << " " << y << " " << ex << " " << ey << " " << direction << " " << type << " "
      << appearing << " " << feature_id;
  return out.str();
}

std::optional<std::vector<RefMinutia>> readMinutiaFile(const std::string& path) {
  const auto text = readTextFile(path);
  // An unreadable file gives nullopt, not an empty list.
  if (!text) return std::nullopt;
  std::istringstream in(*text);
  std::vector<RefMinutia> list;
  std::string line;
  while (std::getline(in, line)) {
    // Blank lines are skipped and do not count toward kMaxLines.
    if (line.empty()) continue;
    if (static_cast<int>(list.size()) >= kMaxLines) return std::nullopt;
    RefMinutia m;
    // One bad line rejects the whole file.
    if (!parseMinutiaLine(line, &m)) return std::nullopt;
    list.push_back(m);
  }
  return list;
}

// Walks "KIND SECTION COUNT" headers, each followed by COUNT lines, and returns the first section
// that matches. Lines of other sections are skipped unparsed. A blank or malformed header before
// the match fails the whole read.
std::optional<std::vector<RefMinutia>> readStepSection(const std::string& path,
                                                       const std::string& name) {
  const auto text = readTextFile(path);
  if (!text) return std::nullopt;
  std::istringstream in(*text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream header(line);
    std::string kind, section;
    int64_t count = 0;
    if (!(header >> kind >> section >> count) || count < 0 || count > kMaxLines) {
      return std::nullopt;
    }
    // The kind must be STEP; a section of another kind with the same name is skipped.
    const bool wanted = kind == "STEP" && section == name;
    std::vector<RefMinutia> list;
    for (int64_t i = 0; i < count; ++i) {
      // A section cut short fails the read even when it is not the wanted one.
      if (!std::getline(in, line)) return std::nullopt;
      if (!wanted) continue;
      RefMinutia m;
      if (!parseMinutiaLine(line, &m)) return std::nullopt;
      list.push_back(m);
    }
    if (wanted) return list;
  }
  // Reaching the end without a match gives nullopt.
  return std::nullopt;
}

std::vector<RefMinutia> toRefList(const nbis::MINUTIAE& minutiae) {
  std::vector<RefMinutia> list;
  list.reserve(static_cast<size_t>(minutiae.num));
  for (int i = 0; i < minutiae.num; ++i) {
    // Copies the eight fields of each of the num entries, in list order.
    const nbis::MINUTIA& m = *minutiae.list[i];
    list.push_back(RefMinutia{m.x, m.y, m.ex, m.ey, m.direction, m.type, m.appearing,
                              m.feature_id});
  }
  return list;
}

ListAgreement compareLists(const std::vector<RefMinutia>& ours,
                           const std::vector<RefMinutia>& ref) {
  ListAgreement a;
  a.ref_count = static_cast<int>(ref.size());
  a.our_count = static_cast<int>(ours.size());
  // identical requires the same order; the multiset counts below ignore order.
  a.identical = ours == ref;
  if (!a.identical) {
    size_t i = 0;
    while (i < ours.size() && i < ref.size() && ours[i] == ref[i]) ++i;
    std::ostringstream out;
    out << "[" << i << "] ours " << (i < ours.size() ? ours[i].text() : "(end)") << " ref "
        << (i < ref.size() ? ref[i].text() : "(end)");
    a.first = out.str();
  }
  using Key = std::tuple<int, int, int, int, int, int, int, int>;
  auto key = [](const RefMinutia& m) {
    return Key{m.x, m.y, m.ex, m.ey, m.direction, m.type, m.appearing, m.feature_id};
  };
  // Each reference entry adds 1 and each of ours subtracts 1. With ref [A,A,B] and ours [A,C], the
  // counts are A +1, B +1 and C -1, so missing = 2 and extra = 1. Swapping two entries gives
  // identical false but missing = extra = 0.
  std::map<Key, int> balance;
  for (const RefMinutia& m : ref) ++balance[key(m)];
  for (const RefMinutia& m : ours) --balance[key(m)];
  for (const auto& [k, n] : balance) {
    if (n > 0) a.missing += n;
    if (n < 0) a.extra -= n;
  }
  return a;
}

DetectCaseResult runDetectCase(const std::string& setDir, const std::string& stepsDir,
                               const RefCase& ref, const nbis::LFSPARMS& lfsparms) {
  DetectCaseResult result;
  result.ref = ref;
  // A reference that failed leaves ret 0 and nothing compared.
  if (ref.ret != 0) return result;  // nothing dumped
  const std::string base = setDir + "/" + ref.group + "/" + ref.name;
  const auto bin = readPgm(base + ".bin.pgm");
  const auto bin_detect = readPgm(base + ".bin_detect.pgm");
  const auto maps = readMapFile(base + ".maps.txt");
  const auto detect = readMinutiaFile(base + ".detect.min");
  if (!bin || !bin_detect || !maps || !detect) {
    result.problem = "missing or malformed reference files for " + base;
    return result;
  }
  const RefMap* dmap = findMap(*maps, "DIRECTION_MAP");
  const RefMap* fmap = findMap(*maps, "LOW_FLOW_MAP");
  const RefMap* cmap = findMap(*maps, "HIGH_CURVE_MAP");
  // The three maps must share dmap's size, because detection takes a single width and height for
  // all of them.
  if (dmap == nullptr || fmap == nullptr || cmap == nullptr || fmap->width != dmap->width ||
      fmap->height != dmap->height || cmap->width != dmap->width ||
      cmap->height != dmap->height) {
    result.problem = "reference maps missing or of unequal sizes";
    return result;
  }

  std::vector<unsigned char> pixels = bin->pixels;
  const int iw = bin->width;
  const int ih = bin->height;
  // By NBIS gray2bin(thresh, less, greater), pixels below 1 (black 0) become 1 and all others 0,
  // the same ridge = 1 form that toInternal makes.
  nbis::gray2bin(1, 1, 0, pixels.data(), iw, ih);

  MinutiaeList list = newList();
  if (!list) {
    result.problem = "out of memory";
    return result;
  }
  // With the steps dump, the horizontal scan alone is checked first.
  std::optional<std::vector<RefMinutia>> ref_horizontal;
  if (!stepsDir.empty()) {
    ref_horizontal = readStepSection(stepsDir + "/" + ref.group + "/" + ref.name +
                                         ".detect_steps.txt",
                                     "scan4minutiae_horizontally_V2");
  }
  if (ref_horizontal) {
    const int bs = lfsparms.blocksize;
    const nbis::PixelMaps pm{
        nbis::BlockMapView(dmap->values.data(), dmap->width, dmap->height, iw, ih, bs),
        nbis::BlockMapView(fmap->values.data(), fmap->width, fmap->height, iw, ih, bs),
        nbis::BlockMapView(cmap->values.data(), cmap->width, cmap->height, iw, ih, bs)};
    // The scan works on a copy, so the full detection below still gets the unchanged image.
    std::vector<unsigned char> scratch = pixels;
    MinutiaeList h = newList();
    // If the list cannot be allocated or the scan fails, has_horizontal stays false and nothing is
    // recorded.
    if (h && nbis::scan4minutiae_horizontally_V2(h.get(), scratch.data(), iw, ih, pm,
                                                 lfsparms) == 0) {
      result.horizontal = compareLists(toRefList(*h), *ref_horizontal);
      result.has_horizontal = true;
    }
  }

  result.ret = nbis::detect_minutiae_V2(list.get(), pixels.data(), iw, ih, dmap->values.data(),
                                        fmap->values.data(), cmap->values.data(), dmap->width,
                                        dmap->height, lfsparms);
  // On failure the list and binary agreements keep their defaults.
  if (result.ret != 0) return result;
  result.list = compareLists(toRefList(*list), *detect);
  // Turns 1 back into 0 and 0 into 255, the 0/255 form of bin_detect.pgm.
  nbis::gray2bin(1, 255, 0, pixels.data(), iw, ih);
  result.binary =
      comparePixels(pixels, iw, ih, bin_detect->pixels, bin_detect->width, bin_detect->height);
  return result;
}

// The reference files are read only after our maps, binarisation and detection all succeeded and
// the reference did too.
DetectCaseResult runDetectEndToEnd(const std::string& setDir, const RefCase& ref,
                                   const nbis::LFSPARMS& lfsparms) {
  DetectCaseResult result;
  result.ref = ref;
  const std::string base = setDir + "/" + ref.group + "/" + ref.name;
  const auto image = readPgm(base + ".pgm");
  if (!image) {
    result.problem = "cannot read " + base + ".pgm";
    return result;
  }
  nbis::ImageMaps maps;
  nbis::BinaryImage binary;
  result.ret = nbis::gen_maps_and_binary(&maps, &binary, image->pixels.data(), image->width,
                                         image->height, lfsparms);
  if (result.ret != 0) return result;
  MinutiaeList list = newList();
  if (!list) {
    result.problem = "out of memory";
    return result;
  }
  std::vector<unsigned char> pixels = binary.pixels;
  // Same 0/255 to 1/0 conversion as in runDetectCase.
  nbis::gray2bin(1, 1, 0, pixels.data(), binary.width, binary.height);
  result.ret = nbis::detect_minutiae_V2(
      list.get(), pixels.data(), binary.width, binary.height, maps.direction_map.data(),
      maps.low_flow_map.data(), maps.high_curve_map.data(), maps.mw, maps.mh, lfsparms);
  // When either side failed, ret holds our code and problem stays empty.
  if (result.ret != 0 || ref.ret != 0) return result;
  const auto detect = readMinutiaFile(base + ".detect.min");
  const auto bin_detect = readPgm(base + ".bin_detect.pgm");
  if (!detect || !bin_detect) {
    result.problem = "missing or malformed reference files for " + base;
    return result;
  }
  result.list = compareLists(toRefList(*list), *detect);
  nbis::gray2bin(1, 255, 0, pixels.data(), binary.width, binary.height);
  result.binary = comparePixels(pixels, binary.width, binary.height, bin_detect->pixels,
                                bin_detect->width, bin_detect->height);
  return result;
}

}  // namespace ridgel::test::mindtct
