#!/usr/bin/env python3
"""Scrambles an 8-bit grey BMP image into a marked sample image.

The library's "File" capture device unscrambles such images before the
application sees them: the grey pixels, top row first, are read as
little-endian 32-bit words; word k (while 4k < size - 4) is XORed with word k
of an ISAAC keystream (the published 32-bit generator, seeded form, results
taken in ascending order); the first 15 bytes then carry the marker. After
unscrambling, bytes 0 to 14 take the value of byte 15.

This script is written independently of the library's C++ code; the tests
use a fixture made by it.

    scramble_bmp.py INPUT.bmp OUTPUT.bmp
"""
import struct
import sys

MASK = 0xFFFFFFFF
MARKER = bytes([0x52, 0x64, 0x53, 0x63, 0x72, 0x01, 0xFE, 0x7F,
                0x80, 0x3C, 0xC3, 0x00, 0xA5, 0x5A, 0x96])


def fmix32(h):
    h ^= h >> 16
    h = (h * 0x85EBCA6B) & MASK
    h ^= h >> 13
    h = (h * 0xC2B2AE35) & MASK
    h ^= h >> 16
    return h


SEED = [fmix32((0x52644B79 + i * 0x9E3779B9) & MASK) for i in range(256)]


class Isaac:
    def __init__(self, seed):
        self.mm = [0] * 256
        self.aa = self.bb = self.cc = 0
        s = [0x9E3779B9] * 8
        for _ in range(4):
            self._mix(s)
        for source in (seed, None):
            src = source if source is not None else self.mm
            for i in range(0, 256, 8):
                for j in range(8):
                    s[j] = (s[j] + src[i + j]) & MASK
                self._mix(s)
                for j in range(8):
                    self.mm[i + j] = s[j]
        self.results = []
        self.generate()

    @staticmethod
    def _mix(s):
        a, b, c, d, e, f, g, h = s
        a ^= (b << 11) & MASK; d = (d + a) & MASK; b = (b + c) & MASK
        b ^= c >> 2; e = (e + b) & MASK; c = (c + d) & MASK
        c ^= (d << 8) & MASK; f = (f + c) & MASK; d = (d + e) & MASK
        d ^= e >> 16; g = (g + d) & MASK; e = (e + f) & MASK
        e ^= (f << 10) & MASK; h = (h + e) & MASK; f = (f + g) & MASK
        f ^= g >> 4; a = (a + f) & MASK; g = (g + h) & MASK
        g ^= (h << 8) & MASK; b = (b + g) & MASK; h = (h + a) & MASK
        h ^= a >> 9; c = (c + h) & MASK; a = (a + b) & MASK
        s[:] = [a, b, c, d, e, f, g, h]

    def generate(self):
        mm = self.mm
        self.cc = (self.cc + 1) & MASK
        self.bb = (self.bb + self.cc) & MASK
        out = []
        for i in range(256):
            x = mm[i]
            shift = i % 4
            if shift == 0:
                self.aa ^= (self.aa << 13) & MASK
            elif shift == 1:
                self.aa ^= self.aa >> 6
            elif shift == 2:
                self.aa ^= (self.aa << 2) & MASK
            else:
                self.aa ^= self.aa >> 16
            self.aa = (self.aa + mm[(i + 128) % 256]) & MASK
            y = (mm[(x >> 2) % 256] + self.aa + self.bb) & MASK
            mm[i] = y
            self.bb = (mm[(y >> 10) % 256] + x) & MASK
            out.append(self.bb)
        self.results = out


def keystream_xor(pixels):
    gen = Isaac(SEED)
    used = 0
    k = 0
    while 4 * k < len(pixels) - 4:
        if used == 256:
            gen.generate()
            used = 0
        word = struct.unpack_from('<I', pixels, 4 * k)[0] ^ gen.results[used]
        struct.pack_into('<I', pixels, 4 * k, word)
        used += 1
        k += 1


def read_grey_bmp(data):
    """Decodes an 8-bit BMP; raises ValueError for anything else."""
    if data[:2] != b'BM':
        raise ValueError('not a BMP file')
    if len(data) < 54:
        raise ValueError('BMP header cut short')
    offset, = struct.unpack_from('<I', data, 10)
    (header, width, height, planes, bits, compression, _, xppm, yppm,
     colours, _) = struct.unpack_from('<IiiHHIIiiII', data, 14)
    if header != 40 or bits != 8 or compression != 0 or width <= 0 or height == 0:
        raise ValueError('only uncompressed 8-bit BMP images are supported')
    count = colours or (offset - 54) // 4
    if count > 256 or 54 + 4 * count > len(data):
        raise ValueError('BMP palette cut short or larger than 256 entries')
    palette = [data[54 + 4 * i:54 + 4 * i + 3] for i in range(count)]
    stride = (width + 3) // 4 * 4
    rows = []
    for r in range(abs(height)):
        start = offset + r * stride
        row = data[start:start + width]
        if len(row) != width:
            raise ValueError('file cut short')
        rows.append(bytes((sum(palette[i]) // 3) if i < count else i for i in row))
    if height > 0:
        rows.reverse()
    return width, abs(height), bytearray(b''.join(rows)), xppm, yppm


def write_grey_bmp(width, height, pixels, xppm, yppm):
    stride = (width + 3) // 4 * 4
    body = bytearray()
    for r in range(height - 1, -1, -1):
        body += pixels[r * width:(r + 1) * width] + bytes(stride - width)
    offset = 54 + 1024
    out = bytearray(b'BM')
    out += struct.pack('<IHHI', offset + len(body), 0, 0, offset)
    out += struct.pack('<IiiHHIIiiII', 40, width, height, 1, 8, 0, len(body), xppm, yppm, 256, 0)
    for i in range(256):
        out += bytes([i, i, i, 0])
    return bytes(out + body)


def fail(message):
    sys.stderr.write('scramble_bmp.py: %s\n' % message)
    return 1


def main(argv):
    if len(argv) == 2 and argv[1] in ('-h', '--help'):
        sys.stdout.write(__doc__)
        return 0
    if len(argv) != 3:
        sys.stderr.write('scramble_bmp.py: expected INPUT.bmp OUTPUT.bmp (see --help)\n')
        return 2
    source, target = argv[1], argv[2]
    try:
        with open(source, 'rb') as f:
            data = f.read()
    except OSError as e:
        return fail('%s: cannot read: %s' % (source, e.strerror or e))
    try:
        width, height, pixels, xppm, yppm = read_grey_bmp(data)
    except (ValueError, struct.error) as e:
        return fail('%s: %s' % (source, e))
    if len(pixels) < 16:
        return fail('%s: image too small to scramble (fewer than 16 pixels)' % source)
    keystream_xor(pixels)
    pixels[:len(MARKER)] = MARKER
    try:
        with open(target, 'wb') as f:
            f.write(write_grey_bmp(width, height, pixels, xppm, yppm))
    except OSError as e:
        return fail('%s: cannot write: %s' % (target, e.strerror or e))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
