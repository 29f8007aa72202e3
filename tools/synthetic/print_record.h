// The record ridgel-synth keeps in a folder of the prints it wrote there
// (name, size and checksum of each), so that a later run replaces those
// prints and nothing else: not a file the user made or changed, not a link,
// not a FIFO or a device.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ridgel::synth {

// The record's file in the folder; one line per print: "NAME SIZE CHECKSUM".
constexpr const char* kPrintRecordName = ".ridgel-synth-prints";

class PrintRecord {
 public:
  PrintRecord() = default;
  PrintRecord(const PrintRecord&) = delete;
  PrintRecord& operator=(const PrintRecord&) = delete;
  ~PrintRecord();

  // Reads the folder's record; a folder without one (new, or written by a
  // version that kept none) has an empty record, so that none of its files
  // is replaced. False with an error text when the record is no regular
  // file, has other names (hard links) or cannot be read.
  bool load(const std::string& folder, std::string* error);

  // True when the file under this name in the folder may be written:
  // nothing is there, or a regular file the user may write whose size and
  // checksum are the record's (a link is never followed, nothing but a
  // regular file is opened). False with the reason, naming the file.
  bool mayReplace(const std::string& name, std::string* why);

  // Writes the record of the files mayReplace accepted, then keeps it open
  // for add. Call before writing any print.
  bool begin(std::string* error);

  // Adds a print about to be written under name to the record's file, so
  // that a run ended before finish leaves a record of it.
  bool add(const std::string& name, const std::vector<std::uint8_t>& bytes, std::string* error);

  // Writes the record again with the prints added since begin alone.
  bool finish(std::string* error);

 private:
  struct Entry {
    std::uint64_t size = 0;
    std::uint64_t checksum = 0;
  };
  static std::string entryLine(const std::string& name, const Entry& e);
  bool writeWhole(const std::multimap<std::string, Entry>& entries, std::string* error) const;

  std::string folder_;
  std::string path_;
  bool hasRecord_ = false;
  std::multimap<std::string, Entry> recorded_;  // what the folder's record holds
  std::multimap<std::string, Entry> kept_;      // the files mayReplace accepted, as they are
  std::multimap<std::string, Entry> added_;     // the prints of this run
  int appendFd_ = -1;
};

}  // namespace ridgel::synth
