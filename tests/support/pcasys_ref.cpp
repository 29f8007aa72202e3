// Reads the PCASYS reference dumps.
#include "support/pcasys_ref.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace ridgel::test::pcasys {

namespace {

// Splits on runs of white space, so leading, trailing and repeated blanks give no empty tokens. A
// blank line gives an empty vector.
std::vector<std::string> split(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> tokens;
  std::string t;
  while (in >> t) tokens.push_back(t);
  return tokens;
}

}  // namespace

std::optional<RefArray> readArray(const std::string& path, const std::string& name) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const auto head = split(line);
    // A header must be exactly "name rows" or "name rows cols". A line whose first token equals
    // name but has more tokens is skipped, and the search goes on. Only the first valid header
    // counts: a short or malformed array after it returns nullopt rather than trying a later one.
    if (head.empty() || head[0] != name || head.size() < 2 || head.size() > 3) continue;
    RefArray a;
    a.rows = std::atoi(head[1].c_str());
    // A two-token header is read as one column. For example, "angles 4" gives rows 4 and cols 1,
    // and each of the next 4 lines must hold exactly one value.
    a.cols = head.size() == 3 ? std::atoi(head[2].c_str()) : 1;
    if (a.rows <= 0 || a.cols <= 0) return std::nullopt;
    for (int r = 0; r < a.rows; ++r) {
      if (!std::getline(in, line)) return std::nullopt;
      const auto values = split(line);
      if (static_cast<int>(values.size()) != a.cols) return std::nullopt;
      // strtof with no end pointer reads an unparsable token as 0 rather than failing.
      for (const auto& v : values) a.values.push_back(std::strtof(v.c_str(), nullptr));
    }
    return a;
  }
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> readDigitMap(const std::string& path, const std::string& name) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const auto head = split(line);
    if (head.size() != 3 || head[0] != name) continue;
    const int rows = std::atoi(head[1].c_str()), cols = std::atoi(head[2].c_str());
    std::vector<uint8_t> map;
    for (int r = 0; r < rows; ++r) {
      // Characters past cols are ignored, but a line shorter than cols fails the whole read. A
      // header with rows of zero or less gives an empty map.
      if (!std::getline(in, line) || static_cast<int>(line.size()) < cols) return std::nullopt;
      for (int c = 0; c < cols; ++c) map.push_back(static_cast<uint8_t>(line[c] - '0'));
    }
    return map;
  }
  return std::nullopt;
}

std::optional<std::vector<std::string>> readKey(const std::string& path, const std::string& key) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    auto tokens = split(line);
    // The match is on the whole first token, so key "conup" does not match a line starting
    // "conupx". The first matching line wins. A line holding only the key gives an empty vector,
    // not nullopt.
    if (!tokens.empty() && tokens[0] == key) {
      tokens.erase(tokens.begin());
      return tokens;
    }
  }
  return std::nullopt;
}

std::vector<std::string> readSummaryIds(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::vector<std::string> ids;
  // Discards the header row.
  std::getline(in, line);
  while (std::getline(in, line)) {
    const auto tab = line.find('\t');
    // Lines with no tab, or with a tab in the first column, add no id.
    if (tab != std::string::npos && tab > 0) ids.push_back(line.substr(0, tab));
  }
  return ids;
}

std::string inputImagePath(const std::string& refDir, const std::string& set,
                           const std::string& id) {
  // DB1_B images sit outside the reference folder, so this set alone is reached through the parent
  // folder.
  if (set == "db1b") return refDir + "/../fvc2002/DB1_B/" + id + ".pgm";
  return refDir + "/" + set + "/" + id + "/input.pgm";
}

}  // namespace ridgel::test::pcasys
