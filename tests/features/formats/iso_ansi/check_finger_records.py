#!/usr/bin/env python3
"""Independent decoder for the ISO/IEC 19794-2 and ANSI INCITS 378 records
the library writes. Runs the emitter (first argument, optional data folder
as second), decodes every record it prints and checks the record length,
the view and extended-data lengths, every block length as its standard
counts it (ISO/IEC 19794-2:2005: the block's data; ANSI INCITS 378-2004: the
whole block with its 4 header bytes), the "SEG" and core and delta blocks,
that every minutia lies inside the declared image, and that an ANSI record
names a non-zero CBEFF product owner and type."""

import subprocess
import sys

ISO, ANSI = 200, 201
# Records the writers must refuse: a "SEG" block that fits ISO's extended
# data but makes the ANSI record longer than its 16-bit length.
# ISO stores no view without ridge minutiae (its reader refuses one).
EXPECTED_REFUSALS = {("large-seg-block", ANSI), ("empty", ISO)}


def u16(b, at):
    return (b[at] << 8) | b[at + 1]


def u32(b, at):
    return (u16(b, at) << 16) | u16(b, at + 2)


def decode(b, code):
    """Returns a list of problems found in record b (empty when it is sound)."""
    problems = []
    if b[0:4] != b"FMR\0" or b[4:8] != b" 20\0":
        return ["bad identifier or version"], 0
    if code == ISO:
        length, at = u32(b, 8), 12
    else:
        length, at = u16(b, 8), 14
        if u16(b, 10) == 0 or u16(b, 12) == 0:
            problems.append("CBEFF product owner or type is 0")
    if length != len(b):
        problems.append("record length %d, bytes %d" % (length, len(b)))
    width, height = u16(b, at + 2), u16(b, at + 4)
    xres, yres = u16(b, at + 6), u16(b, at + 8)
    views, reserved = b[at + 10], b[at + 11]
    at += 12
    if (xres, yres) != (197, 197):
        problems.append("resolution %d x %d" % (xres, yres))
    if width == 0 or height == 0:
        problems.append("image size 0")
    if views != 1 or reserved != 0:
        problems.append("views %d reserved %d" % (views, reserved))
    minutiae = []
    for _ in range(views):
        position, impression, quality, n = b[at:at + 4]
        at += 4
        if position != 0 or impression != 0 or quality > 100:
            problems.append("view header %r" % (b[at - 4:at],))
        for _ in range(n):
            word, y, angle, mquality = u16(b, at), u16(b, at + 2), b[at + 4], b[at + 5]
            at += 6
            kind, x = word >> 14, word & 0x3FFF
            if kind not in (1, 2):
                problems.append("minutia type %d" % kind)
            if y >> 14:
                problems.append("reserved bits in y")
            if x > width or y > height:
                problems.append("minutia (%d, %d) outside %d x %d" % (x, y, width, height))
            if code == ANSI and angle > 180:
                problems.append("ANSI angle byte %d" % angle)
            if mquality != 0:
                problems.append("minutia quality %d" % mquality)
            minutiae.append((kind, x, y))
        ext_length = u16(b, at)
        at += 2
        ext_end = at + ext_length
        if ext_end > len(b):
            problems.append("extended data runs past the record")
        kinds = []
        while at < ext_end:
            kind, length_field = u16(b, at), u16(b, at + 2)
            span = length_field + 4 if code == ISO else length_field
            if span < 4 or at + span > ext_end:
                problems.append("block length %d at %d" % (length_field, at))
                break
            problems += check_block(kind, b[at + 4:at + span], n, width, height)
            kinds.append(kind)
            at += span
        expected = [0x0002, 0x1001] if code == ISO else [0x1001]
        if kinds != expected:
            problems.append("blocks %r" % kinds)
    if at != len(b):
        problems.append("%d bytes after the last view" % (len(b) - at))
    return problems, len(minutiae)


def check_block(kind, data, n, width, height):
    problems = []
    if kind == 0x1001:
        if data[0:4] != b"SEG\0" or len(data) < 6:
            return ["SEG block without its tag"]
        count = data[4] | (data[5] << 8)
        if len(data) != 6 + 2 * count:
            problems.append("SEG count %d in %d data bytes" % (count, len(data)))
        for i in range(6, len(data) - 1, 2):
            if data[i] >= n or data[i + 1] >= n:
                problems.append("SEG pair (%d, %d) with %d minutiae" % (data[i], data[i + 1], n))
    elif kind == 0x0002:
        at = 0
        for _ in ("cores", "deltas"):
            count = data[at] & 0x3F
            at += 1
            for _ in range(count):
                word, y = u16(data, at), u16(data, at + 2)
                at += 4
                if word >> 14:
                    problems.append("angle flag set on a point written without angles")
                if (word & 0x3FFF) > width or y > height:
                    problems.append("core or delta outside the image")
        if at != len(data):
            problems.append("core and delta block of %d bytes holds %d" % (len(data), at))
    else:
        problems.append("unexpected block type %#x" % kind)
    return problems


def main():
    command = sys.argv[1:]
    lines = subprocess.run(command, check=True, capture_output=True, text=True).stdout.split("\n")
    failures, records = [], 0
    for line in filter(None, lines):
        fields = line.split()
        name = fields[0]
        if fields[1] == "unreadable":
            failures.append("%s: the library could not read it" % name)
            continue
        code = int(fields[1])
        if fields[2] == "refused":
            if (name, code) not in EXPECTED_REFUSALS:
                failures.append("%s %d: writer refused" % (name, code))
            continue
        if (name, code) in EXPECTED_REFUSALS:
            failures.append("%s %d: writer should refuse" % (name, code))
        records += 1
        try:
            problems, count = decode(bytes.fromhex(fields[3]), code)
        except IndexError:
            problems, count = ["a field runs past the record"], -1
        if count != int(fields[2]):
            problems.append("%d minutiae written, %s expected" % (count, fields[2]))
        failures += ["%s %d: %s" % (name, code, p) for p in problems]
    for f in failures:
        print(f)
    print("%d records checked, %d problems" % (records, len(failures)))
    return 1 if failures or records == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
