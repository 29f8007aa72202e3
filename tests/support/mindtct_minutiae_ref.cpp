// Reference minutia list readers and the stage comparisons after detection.
#include "support/mindtct_minutiae_ref.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "nbis/get_minutiae.h"
#include "nbis/minutia_quality.h"
#include "nbis/remove_false_minutia.h"
#include "nbis/ridge_counts.h"
#include "support/pgm.h"

namespace ridgel::test::mindtct {

namespace {

// 16 << 20 bytes is 16 MiB.
constexpr std::streamoff kMaxTextFile = 16 << 20;
constexpr size_t kMaxLines = 100000;
constexpr int kMaxNbrs = 64;
// 1 << 16 = 65536 is the largest coordinate readHead accepts.
constexpr int kMaxCoord = 1 << 16;

std::optional<std::vector<std::string>> readLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // tellg gives -1 on failure, which is rejected along with oversized files before anything is
  // read.
  if (size < 0 || size > kMaxTextFile) return std::nullopt;
  in.seekg(0);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    // Only kept lines count. Once 100000 lines are kept, any further line, blank or not, rejects
    // the file.
    if (lines.size() >= kMaxLines) return std::nullopt;
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

bool readInt(std::istringstream& in, int* v, int lo, int hi) {
  int64_t value = 0;
  // Reading into int64_t makes out-of-range input fail the inclusive lo..hi check instead of
  // wrapping.
  if (!(in >> value) || value < lo || value > hi) return false;
  *v = static_cast<int>(value);
  return true;
}

// The first five fields of both line formats. ex and ey may be -1, x and y lie in 0..65536, and
// direction in 0..1000.
bool readHead(std::istringstream& in, RefPostMinutia* m) {
  return readInt(in, &m->x, 0, kMaxCoord) && readInt(in, &m->y, 0, kMaxCoord) &&
         readInt(in, &m->ex, -1, kMaxCoord) && readInt(in, &m->ey, -1, kMaxCoord) &&
         readInt(in, &m->direction, 0, 1000);
}

std::string describe(int index, const std::string& what) {
  return "entry " + std::to_string(index) + ": " + what;
}

std::string minutiaText(const nbis::MINUTIA& m) {
  char text[96];
  std::snprintf(text, sizeof text, "(%d,%d e%d,%d d%d t%d a%d f%d)", m.x, m.y, m.ex, m.ey,
                m.direction, m.type, m.appearing, m.feature_id);
  return text;
}

// Same format as minutiaText, so ours and ref line up in a difference message.
std::string refText(const RefPostMinutia& m) {
  char text[96];
  std::snprintf(text, sizeof text, "(%d,%d e%d,%d d%d t%d a%d f%d)", m.x, m.y, m.ex, m.ey,
                m.direction, m.type, m.appearing, m.feature_id);
  return text;
}

enum class Fields { kRemoved, kFinalPosition, kNeighbours, kReliability };

// Compares position by position; what counts as equal depends on fields.
PostListAgreement compareList(const nbis::MINUTIAE& ours, const std::vector<RefPostMinutia>& ref,
                              Fields fields) {
  PostListAgreement a;
  a.ours = ours.num;
  a.ref = static_cast<int>(ref.size());
  // Walks the longer list's length. With 3 of ours and 5 reference entries, positions 3 and 4 are
  // reported "missing" and counted in differing.
  const int n = a.ours > a.ref ? a.ours : a.ref;
  for (int i = 0; i < n; ++i) {
    std::string diff;
    if (i >= a.ours || i >= a.ref) {
      diff =
          i >= a.ours ? "missing, ref " + refText(ref[i]) : "extra " + minutiaText(*ours.list[i]);
    } else {
      const nbis::MINUTIA& m = *ours.list[i];
      const RefPostMinutia& r = ref[static_cast<size_t>(i)];
      const bool position = m.x == r.x && m.y == r.y && m.ex == r.ex && m.ey == r.ey &&
                            m.direction == r.direction && m.type == r.type;
      bool equal = position;
      if (fields == Fields::kRemoved) {
        equal = position && m.appearing == r.appearing && m.feature_id == r.feature_id;
      } else if (fields == Fields::kNeighbours) {
        // kNeighbours checks only the neighbour indexes and ridge counts, in order.
        equal = m.num_nbrs == static_cast<int>(r.nbrs.size());
        for (int k = 0; equal && k < m.num_nbrs; ++k) {
          equal = m.nbrs[k] == r.nbrs[k] && m.ridge_counts[k] == r.ridge_counts[k];
        }
      } else if (fields == Fields::kReliability) {
        // Compared as %.17g text, so the double must reproduce the dump's text exactly.
        equal = exactText(m.reliability) == r.reliability;
      }
      if (!equal) {
        diff = "ours " + minutiaText(m) + " ref " + refText(r);
        if (fields == Fields::kReliability) {
          diff += " rel " + exactText(m.reliability) + " ref " + r.reliability;
        } else if (fields == Fields::kNeighbours) {
          diff += " nbrs " + std::to_string(m.num_nbrs) + " ref " + std::to_string(r.nbrs.size());
        }
      }
    }
    if (!diff.empty()) {
      ++a.differing;
      // differing counts every differing position, but only the earliest is described.
      if (a.first.empty()) a.first = describe(i, diff);
    }
  }
  return a;
}

// 0/255 to the detector's 1 = ridge, 0 = valley.
std::vector<unsigned char> toInternal(const std::vector<unsigned char>& pixels) {
  std::vector<unsigned char> out(pixels.size());
  // Any nonzero pixel becomes 0 (valley) and 0 becomes 1 (ridge), so 255 maps to 0 and 0 maps to
  // 1.
  for (size_t i = 0; i < pixels.size(); ++i) out[i] = pixels[i] >= 1 ? 0 : 1;
  return out;
}

std::vector<unsigned char> toExternal(const std::vector<unsigned char>& pixels) {
  std::vector<unsigned char> out(pixels.size());
  // Ridge 1 becomes black 0 and 0 becomes 255, so toExternal(toInternal(x)) gives back a 0/255
  // image unchanged.
  for (size_t i = 0; i < pixels.size(); ++i) out[i] = pixels[i] >= 1 ? 0 : 255;
  return out;
}

}  // namespace

std::string exactText(double value) {
  char text[40];
  // 17 significant digits distinguish any two IEEE doubles.
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::optional<std::vector<RefPostMinutia>> readMinFile(const std::string& path) {
  const auto lines = readLines(path);
  if (!lines) return std::nullopt;
  std::vector<RefPostMinutia> out;
  for (const std::string& line : *lines) {
    std::istringstream in(line);
    RefPostMinutia m;
    // type and appearing must be 0 or 1 and feature_id 0..100. Unlike parseMinutiaLine, trailing
    // tokens are ignored.
    if (!readHead(in, &m) || !readInt(in, &m.type, 0, 1) || !readInt(in, &m.appearing, 0, 1) ||
        !readInt(in, &m.feature_id, 0, 100)) {
      return std::nullopt;
    }
    out.push_back(m);
  }
  return out;
}

std::optional<std::vector<RefPostMinutia>> readFinalFile(const std::string& path) {
  const auto lines = readLines(path);
  if (!lines) return std::nullopt;
  std::vector<RefPostMinutia> out;
  for (const std::string& line : *lines) {
    std::istringstream in(line);
    RefPostMinutia m;
    int nnbrs = 0;
    // The reliability is kept as text of up to 32 characters, then type and the neighbour count
    // follow. For example, "10 20 10 19 8 0.5 1 2 3 4 5 6" gives neighbours 3 and 5 with ridge
    // counts 4 and 6.
    if (!readHead(in, &m) || !(in >> m.reliability) || m.reliability.size() > 32 ||
        !readInt(in, &m.type, 0, 1) || !readInt(in, &nnbrs, 0, kMaxNbrs)) {
      return std::nullopt;
    }
    for (int k = 0; k < nnbrs; ++k) {
      int nbr = 0, count = 0;
      if (!readInt(in, &nbr, 0, static_cast<int>(kMaxLines)) || !readInt(in, &count, 0, 10000)) {
        return std::nullopt;
      }
      m.nbrs.push_back(nbr);
      m.ridge_counts.push_back(count);
    }
    out.push_back(m);
  }
  return out;
}

MinutiaeOwner makeMinutiae(const std::vector<RefPostMinutia>& refs) {
  nbis::MINUTIAE* raw = nullptr;
  // Capacity is at least 1, so an empty list still allocates.
  const int capacity = refs.empty() ? 1 : static_cast<int>(refs.size());
  if (nbis::alloc_minutiae(&raw, capacity) != 0) return nullptr;
  MinutiaeOwner list(raw);
  for (const RefPostMinutia& r : refs) {
    // calloc zeroes every field the loop does not set, such as the neighbours and the reliability.
    auto* m = static_cast<nbis::MINUTIA*>(std::calloc(1, sizeof(nbis::MINUTIA)));
    if (m == nullptr) return nullptr;
    m->x = r.x;
    m->y = r.y;
    m->ex = r.ex;
    m->ey = r.ey;
    m->direction = r.direction;
    m->type = r.type;
    m->appearing = r.appearing;
    m->feature_id = r.feature_id;
    // num never passes the capacity, since the capacity equals refs.size().
    list->list[list->num++] = m;
  }
  return list;
}

// Runs the two stages separately, each fed with reference inputs, so each stage is judged on its
// own. Removal starts from detect.min and bin_detect.pgm; ridge counting and quality start from
// remove.min and bin_final.pgm.
PostCaseResult runPostCase(const std::string& setDir, const RefCase& ref,
                           const nbis::LFSPARMS& lfsparms) {
  PostCaseResult result;
  const std::string base = setDir + "/" + ref.group + "/" + ref.name;
  const auto detected = readMinFile(base + ".detect.min");
  const auto removed = readMinFile(base + ".remove.min");
  const auto final_list = readFinalFile(base + ".final.min");
  const auto bin_detect = readPgm(base + ".bin_detect.pgm");
  const auto bin_final = readPgm(base + ".bin_final.pgm");
  const auto grey = readPgm(base + ".pgm");
  const auto maps = readMapFile(base + ".maps.txt");
  if (!detected || !removed || !final_list || !bin_detect || !bin_final || !grey || !maps) {
    result.problem = "reference file missing or malformed";
    return result;
  }
  const RefMap* dmap = findMap(*maps, "DIRECTION_MAP");
  const RefMap* lcmap = findMap(*maps, "LOW_CONTRAST_MAP");
  const RefMap* lfmap = findMap(*maps, "LOW_FLOW_MAP");
  const RefMap* hcmap = findMap(*maps, "HIGH_CURVE_MAP");
  const RefMap* qmap = findMap(*maps, "QUALITY_MAP");
  const int iw = grey->width, ih = grey->height;
  // The map size must be the image size divided by blocksize and rounded up. For example, width
  // 500 with blocksize 8 gives (500 + 7) / 8 = 63.
  if (!dmap || !lcmap || !lfmap || !hcmap || !qmap || bin_detect->width != iw ||
      bin_detect->height != ih || bin_final->width != iw || bin_final->height != ih ||
      dmap->width != (iw + lfsparms.blocksize - 1) / lfsparms.blocksize ||
      dmap->height != (ih + lfsparms.blocksize - 1) / lfsparms.blocksize) {
    result.problem = "reference maps or images of unexpected size";
    return result;
  }
  const int mw = dmap->width, mh = dmap->height;
  for (const auto* list : {&*detected, &*removed, &*final_list}) {
    for (const RefPostMinutia& m : *list) {
      // readHead already keeps x and y at 0 or more. This check also rejects the -1 that readHead
      // allows for ex and ey.
      if (m.x >= iw || m.y >= ih || m.ex >= iw || m.ey >= ih || m.ex < 0 || m.ey < 0) {
        result.problem = "reference minutia outside the image";
        return result;
      }
    }
  }

  // Removal fed with the detected list and the image it was detected on.
  MinutiaeOwner ours = makeMinutiae(*detected);
  // Removal changes bdata in place, and the result is compared back in 0/255 form against
  // bin_final.pgm.
  std::vector<unsigned char> bdata = toInternal(bin_detect->pixels);
  result.remove_ret =
      nbis::remove_false_minutia_V2(ours.get(), bdata.data(), iw, ih, dmap->values.data(),
                                    lfmap->values.data(), hcmap->values.data(), mw, mh, lfsparms);
  // The removed list is compared with appearing and feature_id included.
  result.removal = compareList(*ours, *removed, Fields::kRemoved);
  result.removal_binary = comparePixels(toExternal(bdata), iw, ih, bin_final->pixels, iw, ih);

  // Ridge counts and reliabilities fed with the removed list and the final
  // image.
  MinutiaeOwner post = makeMinutiae(*removed);
  const std::vector<unsigned char> final_bdata = toInternal(bin_final->pixels);
  result.count_ret = nbis::count_minutiae_ridges(post.get(), final_bdata.data(), iw, ih, lfsparms);
  std::vector<int> quality;
  // The quality map is rebuilt from the reference maps and compared with the reference
  // QUALITY_MAP.
  nbis::gen_quality_map(&quality, dmap->values.data(), lcmap->values.data(), lfmap->values.data(),
                        hcmap->values.data(), mw, mh);
  result.quality_map = compareCells(quality, mw, mh, *qmap);
  // Reliabilities from the reference quality map, so that they are judged
  // on their own.
  if (result.count_ret == 0) {
    // Runs only after ridge counting succeeded, and its return replaces count_ret. 500.0 / 25.4 ≈
    // 19.69 pixels per millimetre, that is 500 per inch.
    result.count_ret =
        nbis::combined_minutia_quality(post.get(), qmap->values.data(), mw, mh, lfsparms.blocksize,
                                       grey->pixels.data(), iw, ih, 8, 500.0 / 25.4);
  }
  // Three views of the same final list: position, neighbours and reliability.
  result.final_list = compareList(*post, *final_list, Fields::kFinalPosition);
  result.neighbours = compareList(*post, *final_list, Fields::kNeighbours);
  result.reliability = compareList(*post, *final_list, Fields::kReliability);
  return result;
}

EndToEndResult runEndToEndCase(const std::string& setDir, const RefCase& ref,
                               const nbis::LFSPARMS& lfsparms) {
  EndToEndResult result;
  const std::string base = setDir + "/" + ref.group + "/" + ref.name;
  const auto grey = readPgm(base + ".pgm");
  if (!grey) {
    result.problem = "input image missing or malformed";
    return result;
  }
  nbis::MINUTIAE* raw = nullptr;
  int *qmap = nullptr, *dmap = nullptr, *lcmap = nullptr, *lfmap = nullptr, *hcmap = nullptr;
  int mw = 0, mh = 0, bw = 0, bh = 0, bd = 0;
  unsigned char* bdata = nullptr;
  result.ret = nbis::get_minutiae(&raw, &qmap, &dmap, &lcmap, &lfmap, &hcmap, &mw, &mh, &bdata, &bw,
                                  &bh, &bd, grey->pixels.data(), grey->width, grey->height, 8,
                                  500.0 / 25.4, &lfsparms);
  if (result.ret != 0) return result;
  MinutiaeOwner minutiae(raw);
  // mw * mh is computed in size_t so the product cannot overflow int.
  const std::vector<int> quality(qmap, qmap + static_cast<size_t>(mw) * mh);
  const std::vector<unsigned char> binary(bdata, bdata + static_cast<size_t>(bw) * bh);
  // The maps other than qmap are not needed after get_minutiae and are freed along with the binary
  // image.
  for (int* p : {qmap, dmap, lcmap, lfmap, hcmap}) std::free(p);
  std::free(bdata);
  // A reference that failed leaves only ret to compare.
  if (ref.ret != 0) return result;

  const auto final_list = readFinalFile(base + ".final.min");
  const auto maps = readMapFile(base + ".maps.txt");
  const auto bin_final = readPgm(base + ".bin_final.pgm");
  const RefMap* qref = maps ? findMap(*maps, "QUALITY_MAP") : nullptr;
  if (!final_list || !qref || !bin_final) {
    result.problem = "reference file missing or malformed";
    return result;
  }
  result.ours = minutiae->num;
  result.ref = static_cast<int>(final_list->size());
  std::vector<char> used(static_cast<size_t>(minutiae->num), 0);
  for (const RefPostMinutia& r : *final_list) {
    // Greedy: each reference entry takes the first unused entry of ours with the same x, y,
    // direction and type. Two equal entries of ours therefore pair with two equal reference
    // entries in order.
    for (int i = 0; i < minutiae->num; ++i) {
      const nbis::MINUTIA& m = *minutiae->list[i];
      if (used[static_cast<size_t>(i)] || m.x != r.x || m.y != r.y || m.direction != r.direction ||
          m.type != r.type) {
        continue;
      }
      used[static_cast<size_t>(i)] = 1;
      ++result.matched;
      // The reference reliability text is parsed with strtod, and the largest absolute gap over
      // all matched entries is kept.
      const double diff = std::fabs(m.reliability - std::strtod(r.reliability.c_str(), nullptr));
      if (diff > result.max_reliability_diff) result.max_reliability_diff = diff;
      break;
    }
  }
  // list_equal needs all three position-by-position comparisons to show no difference.
  result.list_equal = compareList(*minutiae, *final_list, Fields::kFinalPosition).equal() &&
                      compareList(*minutiae, *final_list, Fields::kNeighbours).equal() &&
                      compareList(*minutiae, *final_list, Fields::kReliability).equal();
  result.quality_map = compareCells(quality, mw, mh, *qref);
  result.binary =
      comparePixels(binary, bw, bh, bin_final->pixels, bin_final->width, bin_final->height);
  return result;
}

}  // namespace ridgel::test::mindtct
