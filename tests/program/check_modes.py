#!/usr/bin/env python3
"""check_modes.py PICTURE.bmp [REGION...]: counts pixels of a 24-bit BMP in
regions and checks each count. A region is "x0:y0:x1:y1:min[:max[:RRGGBB]]"
(columns x0..x1-1, rows y0..y1-1 from the top; max may be empty for no
bound): without a colour it counts drawn pixels (any channel above 24: not
the black of an empty screen), with one the pixels within 24 of it in every
channel. Without a region the whole picture must hold 1000 drawn pixels.
Prints a line per region; exit status 1 on a miss."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
import bmp24  # noqa: E402


def count(rows, x0, y0, x1, y1, colour):
    n = 0
    for row in rows[y0:y1]:
        for x in range(x0, min(x1, len(row) // 3)):
            b, g, r = row[3 * x], row[3 * x + 1], row[3 * x + 2]
            if colour is None:
                n += max(r, g, b) > 24
            else:
                n += abs(r - colour[0]) < 24 and abs(g - colour[1]) < 24 and abs(b - colour[2]) < 24
    return n


def main():
    rows = bmp24.rows(sys.argv[1])
    width = len(rows[0]) // 3 if rows else 0
    regions = sys.argv[2:] or ['0:0:%d:%d:1000' % (width, len(rows))]
    failed = False
    for region in regions:
        fields = region.split(':')
        x0, y0, x1, y1, low = (int(v) for v in fields[:5])
        high = int(fields[5]) if len(fields) > 5 and fields[5] else None
        colour = None
        if len(fields) > 6:
            colour = tuple(int(fields[6][i:i + 2], 16) for i in (0, 2, 4))
        n = count(rows, x0, y0, x1, y1, colour)
        ok = n >= low and (high is None or n <= high)
        what = 'pixels of %s' % fields[6] if colour else 'drawn pixels'
        print('%s (%d,%d)-(%d,%d): %d %s%s' % (os.path.basename(sys.argv[1]), x0, y0, x1, y1, n, what,
                                             '' if ok else ' (wanted %d..%s)' % (low, '' if high is None else high)))
        failed = failed or not ok
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
