#!/usr/bin/env python3
"""check_lighting.py DAY.bmp DUSK.bmp: the play stage lit by its lighting
files. The scenery below the horizon (the lower half of the picture) must be
drawn in both, brighter by day, and redder than it is blue at dusk. Prints
the mean colours; exit status 1 on a miss."""
import struct
import sys


def lower_half_mean(path):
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
    total = [0, 0, 0]
    count = 0
    for y in range(height * 5 // 8, height):
        start = offset + stride * ((height - 1 - y) if bottom_up else y)
        row = data[start:start + width * 3]
        for x in range(0, len(row), 3):
            total[0] += row[x + 2]
            total[1] += row[x + 1]
            total[2] += row[x]
            count += 1
    return [t / count for t in total]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    day, dusk = lower_half_mean(sys.argv[1]), lower_half_mean(sys.argv[2])
    print('check_lighting: ground by day %.1f %.1f %.1f, at dusk %.1f %.1f %.1f' % (tuple(day) + tuple(dusk)))
    misses = []
    if sum(day) < 90:
        misses.append('the day ground is not lit')
    if sum(dusk) < 30:
        misses.append('the dusk ground is not drawn')
    if sum(day) < sum(dusk) * 1.5:
        misses.append('day is not brighter than dusk')
    if dusk[0] <= dusk[2] * 1.2:
        misses.append('dusk is not red')
    if day[2] < day[0] * 0.8:
        misses.append('day is tinted like dusk')
    for m in misses:
        print('check_lighting: ' + m)
    return 1 if misses else 0


if __name__ == '__main__':
    sys.exit(main())
