// The template files the tools read. The library reads a template without
// being told its length, so the tools follow a file's bytes with zeros; a
// file cut short would then read as a whole template whose end is zeros.
// Its header tells: each format the library writes states its length.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ridgel::tools {

// True when the bytes begin as a template of a format the library writes
// (formats 1, 2 and 3, the classic format, ISO and ANSI records, recognised
// in the order the library tries them) and end before the length its header
// gives, or before the header fields that give it. Bytes of no such format,
// and a header whose counts the library would refuse anyway, are not
// judged here.
bool endsBeforeStatedLength(const std::uint8_t* bytes, std::size_t size);

}  // namespace ridgel::tools
