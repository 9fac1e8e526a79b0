#!/usr/bin/env python3
"""check_capture.py PICTURE.bmp BAND...: counts the white text pixels of a
24-bit BMP in row bands and checks each band's count. A band is
"top:bottom:min:max" (rows top..bottom-1 from the top of the picture; max may
be empty for no bound). Prints one line per band; exit status 1 on a miss."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
import bmp24  # noqa: E402


def rows_of(path):
    return [sum(1 for x in range(0, len(row), 3) if min(row[x], row[x + 1], row[x + 2]) > 200)
            for row in bmp24.rows(path)]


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
