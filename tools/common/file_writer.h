// Writing the files the tools are told to write the way a careful Unix tool
// does: whole or not at all where it can be, in place where only that keeps
// the file what it is, never over what the user may not write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ridgel::tools {

// Writes bytes to a file. Errors name the file and give the system's reason
// ("cannot write PATH: No space left on device").
// - One of the process's own descriptors (/dev/stdout, /dev/stderr,
//   /dev/fd/N, /proc/self/fd/N), or the file standard output or standard
//   error is open on, is written through that descriptor, so that an
//   appending redirection keeps appending.
// - A regular file (also one symbolic links lead to; the links stay) that
//   the user may not write is refused ("Permission denied") and left as it
//   is. Otherwise its new content goes to a new file beside it, with the
//   earlier file's owner, group and permissions, renamed over it once whole:
//   a failed or interrupted write (SIGINT, SIGTERM, SIGHUP; SIGXFSZ or
//   SIGPIPE where they end the tool) leaves the earlier file whole and no
//   new file behind.
// - Where that would not keep the file what it is (it has other hard links,
//   the new file cannot be made beside it or be given its owner and group,
//   the rename is refused, as over a bind-mounted file), the file is
//   rewritten in place, as cp or a shell redirection does, once the new
//   content has room: a full disk, a quota or a file-size limit refuses the
//   write and leaves the file whole. A write that fails after that says the
//   file is left incomplete.
// - A new file gets the usual permissions. What is there and is no regular
//   file (a device, a FIFO, a terminal) is written straight.
// Nothing but the tool's own unfinished new file is ever removed.
bool writeFileBytes(const std::string& path, const std::uint8_t* data, std::size_t size, std::string* error);

// Writes a file that is the tool's own (ridgel-synth's prints and their
// record): always as a new file beside path, renamed over it once whole, so
// that whatever was under the name (with all its other names, hard links
// included) keeps its bytes; a symbolic link under the name is replaced,
// not followed. The new file has the permissions of the file it replaces
// (or 0666 less the umask), and its owner and group where the user may give
// them. Never rewrites a file in place: where the new file cannot be made
// or the rename is refused, nothing is written and the error says why
// ("cannot write PATH: Device or resource busy"). A file the user may not
// write is refused ("Permission denied") and left as it is.
bool writeOwnFileBytes(const std::string& path, const std::uint8_t* data, std::size_t size, std::string* error);

// What writeFileBytes would refuse before writing anything, found without
// creating or changing a file, with the error it would give: a file the
// user may not write, a new file in a folder that is missing or that the
// user may not add to, a folder in the file's place ("Is a directory").
// True when the path may be written.
bool checkWritable(const std::string& path, std::string* error);

// True for a path writeFileBytes writes through a descriptor or straight,
// never as a file of its own: one of the process's own descriptors
// (/dev/stdout, /dev/fd/N...) or what is there and is no regular file nor a
// folder (a device, a FIFO, a terminal).
bool isStreamTarget(const std::string& path);

// True when the path is the file, pipe or terminal standard output goes to.
bool goesToStandardOutput(const std::string& path);

// A file of the tool's own (a new file not yet renamed, the demo's capture
// image) that is removed if one of those signals ends the tool while it
// is armed. The signals' default action follows; a signal the tool was
// started ignoring stays ignored.
class RemovedOnSignal {
 public:
  RemovedOnSignal() = default;
  explicit RemovedOnSignal(const std::string& path) { arm(path); }
  RemovedOnSignal(const RemovedOnSignal&) = delete;
  RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;
  ~RemovedOnSignal() { release(); }

  void arm(const std::string& path);
  // The file is no longer removed on a signal (renamed, or removed already).
  void release();

  struct Slot;  // where the signal handler finds an armed file

 private:
  Slot* slot_ = nullptr;
};

}  // namespace ridgel::tools
