// Writing a file that is ridgel-synth's own (a print, the record of its
// prints): always as a new file renamed over the name, never in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ridgel::synth {

// Writes bytes as a new file beside path and renames it over path once
// whole, so that whatever was under the name (with all its other names,
// hard links included) keeps its bytes; a symbolic link under the name is
// replaced, not followed. The new file has the permissions of the file it
// replaces (or 0666 less the umask), and its owner and group where the
// user may give them. Never rewrites a file in place: where the rename is
// refused, nothing is written, the new file is removed and the error says
// why ("cannot write PATH: Device or resource busy"). A file the user may
// not write is refused ("Permission denied") and left as it is.
bool writeOwnFile(const std::string& path, const std::uint8_t* data, std::size_t size, std::string* error);

}  // namespace ridgel::synth
