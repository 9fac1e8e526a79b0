#!/usr/bin/env python3
"""check_phase.py PICTURE.bmp TEXT...: reads the lines of white fixed-cell text
of a 24-bit BMP (the debug print's cells of width/80 by height/30 whole pixels on
a 4:3 screen, else height/24, each glyph 8 x 8 texels stretched over its cell;
lines separated by empty rows) and checks that line i begins with the i-th
TEXT: each character of the texts takes one cell, the cells of one character
hold the same glyph wherever they stand (read at the centres of its texels,
so that a cell of a fractional size reads the same everywhere), the cells of
two different characters differ, a space is empty, and a TEXT ending in "$"
is the whole line (the cell after it is empty). Exit status 1 on a miss,
with the cells that disagree."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
import bmp24  # noqa: E402


def text_mask(path):
    return [[min(row[x], row[x + 1], row[x + 2]) > 200 for x in range(0, len(row), 3)] for row in bmp24.rows(path)]


def lines_of(mask, cell_h):
    """The cell rows of the text lines: the row of the first lit pixel after
    an empty stretch."""
    rows, y = [], 0
    while y < len(mask):
        if any(mask[y]):
            row = int(y // cell_h)
            rows.append(row)
            y = int((row + 1) * cell_h)
            while y < len(mask) and any(mask[y]):
                y += 1
        else:
            y += 1
    return rows


def main():
    mask = text_mask(sys.argv[1])
    texts = sys.argv[2:]
    height, width = len(mask), len(mask[0])
    # Whole pixels, as the start-up computes them.
    cell_w, cell_h = width // 80, height // (30 if width * 3 == height * 4 else 24)
    rows = lines_of(mask, cell_h)
    if len(rows) < len(texts):
        print('%d lines of text, wanted %d' % (len(rows), len(texts)))
        return 1
    top = int(rows[0] * cell_h)
    left = min(x for y in range(top, int(top + cell_h)) for x in range(width) if mask[y][x])
    first = int(left // cell_w)

    def cell(line, column):
        # The glyph's 8 x 8 texels, each read at its centre.
        y0, x0 = rows[line] * cell_h, (first + column) * cell_w
        return tuple(tuple(mask[int(y0 + (ty + 0.5) * cell_h / 8)][min(width - 1, int(x0 + (tx + 0.5) * cell_w / 8))]
                           for tx in range(8)) for ty in range(8))

    failed = False
    glyphs = {}   # character -> its cell, from its first place
    for line, text in enumerate(texts):
        whole = text.endswith('$')
        text = text[:-1] if whole else text
        if whole and any(any(r) for r in cell(line, len(text))):
            print('line %d: text after %r' % (line, text))
            failed = True
        for column, ch in enumerate(text):
            c = cell(line, column)
            empty = not any(any(r) for r in c)
            if ch == ' ':
                if not empty:
                    print('line %d column %d: not empty' % (line, column))
                    failed = True
                continue
            if empty:
                print('line %d column %d: no %r' % (line, column, ch))
                failed = True
            elif ch in glyphs and glyphs[ch] != c:
                print('line %d column %d: not the %r seen before' % (line, column, ch))
                failed = True
            elif ch not in glyphs:
                for other, g in glyphs.items():
                    if g == c:
                        print('line %d column %d: %r drawn as %r' % (line, column, ch, other))
                        failed = True
                glyphs[ch] = c
    print('%d lines of text checked: %s' % (len(texts), 'miss' if failed else ' | '.join(texts)))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
