// Finds the file that holds this library's code (or the program's
// executable) from the process's memory map, and derives folders from paths.
#pragma once

#include <string>

namespace ridgel {

// True when the file holding this library's code was found in
// /proc/self/maps; it becomes the located path.
bool locateLibrary();

// True when the program's executable was found; it becomes the located
// path. errorCode (optional) tells why not: 1 the map cannot be opened, 2 it
// is empty, 3 its first line names no executable mapping.
bool locateExecutable(int* errorCode = nullptr);

// The located path, or "" when the last location call found nothing.
std::string locatedPath();

// The library's folder: locates anew, "." when nothing is found.
std::string libraryFolder();

// The folder of the located path, or fallback when nothing is located.
std::string folderOf(const std::string& fallback);

// The folder part of path: "." without any "/", "/" for a file in the root,
// otherwise the text before the last "/" less the "/" characters before it.
std::string folderOfPath(const std::string& path);

// The path of the mapped file on one /proc/self/maps line when the line is
// an executable file mapping ("r-xp") whose range holds address, else "".
// A trailing newline and a trailing " (deleted)" are cut.
std::string mappedFileHolding(const std::string& line, unsigned long long address);

}  // namespace ridgel
