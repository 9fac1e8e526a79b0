"""Reads a 24-bit BMP as rows of (blue, green, red) bytes, top row first."""
import struct
import sys


def rows(path):
    data = open(path, 'rb').read()
    if data[:2] != b'BM':
        sys.exit('%s: not a BMP' % path)
    offset, = struct.unpack_from('<I', data, 10)
    width, height = struct.unpack_from('<ii', data, 18)
    bits, = struct.unpack_from('<H', data, 28)
    if bits != 24:
        sys.exit('%s: %d bits a pixel, not 24' % (path, bits))
    stride = (width * 3 + 3) & ~3
    bottom_up = height > 0
    height = abs(height)
    out = []
    for y in range(height):
        start = offset + stride * ((height - 1 - y) if bottom_up else y)
        out.append(data[start:start + width * 3])
    return out
