#!/usr/bin/env python3
"""check_capture.py PICTURE.bmp BAND...: counts the white text pixels of a
24-bit BMP in row bands and checks each band's count. A band is
"top:bottom:min:max" (rows top..bottom-1 from the top of the picture; max may
be empty for no bound). Prints one line per band; exit status 1 on a miss."""
import struct
import sys


def rows_of(path):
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
    counts = []
    for y in range(height):
        start = offset + stride * ((height - 1 - y) if bottom_up else y)
        row = data[start:start + width * 3]
        counts.append(sum(1 for x in range(0, len(row), 3) if min(row[x], row[x + 1], row[x + 2]) > 200))
    return counts


def main():
    counts = rows_of(sys.argv[1])
    failed = False
    for band in sys.argv[2:]:
        top, bottom, low, high = band.split(':')
        n = sum(counts[int(top):int(bottom)])
        ok = n >= int(low) and (high == '' or n <= int(high))
        print('rows %s..%s: %d text pixels%s' % (top, bottom, n, '' if ok else ' (wanted %s..%s)' % (low, high)))
        failed = failed or not ok
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
