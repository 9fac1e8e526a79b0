#!/usr/bin/env python3
"""check_layouts.py KIND PICTURE.bmp...
   check_layouts.py ranked SRAM LETTERS

Checks where the program's screens put their texts, in pictures of its window
at any size of the switch bank. Each size shows one of two sprite spaces
stretched over the window, 640 x 480 (screens nearer 4:3) or 1360 x 768: the
layouts' fonts (the caption font, 11 and 16 pixels a letter in them; the
title font, 16 and 26; the test mode's, 12 and 20 in 16- and 26-pixel lines)
are measured in that space and scaled with it; the debug print's start-up
texts stand in cells of the window's width / 80 by its height / 30 (4:3) or
/ 24.

A text line is a run of rows holding text pixels (white; black for the maker
logo; red for the game over), cut where a gap wider than two letters splits
it. Every line must lie inside the screen, 4 pixels clear of each edge; a
line taller than one line of its font is two texts over one another.

poweron: the power-on text, three lines of debug print.
preload: the preload text, two lines.
logo: the first logo: one black line on the white backdrop, whole and
centred.
title: the attract title with the raised join invitation: at least four
lines (the name, "PRESS START BUTTON", the invitation's "PRESS START" and its
credits), each centred, one as wide as "PRESS START BUTTON".
play: a play of both players: the gauges' labels, two in each half.
ending: pictures taken one after another from the total result on. The result
pictures hold five or more white lines (the panels have arrived); the game
over pictures after them hold red text. At least one of each; in each result
picture a line as wide as "ALL STAGES CLEAR" below the panels (in the lower
45 per cent of the screen); in each game over picture one red line as wide as
"GAME OVER" or more, centred.
result: pictures of a stage's result between two stages: five or more white
lines, each inside the screen, one as wide as "RESULT" below the panels.
entry: the name entry: its title, its timer and the row of the letters A to
Z, each whole, inside the screen and centred in the column of the aim that
picks it (26 columns across the window).
ranking: the attract loop's ranking: its title and ten rows.
testmode: the test mode's screens: every line inside and of one line's height
(the calibration's crosses left out).
ranked: the cabinet's SRAM: the top row of the ranking named LETTERS (A-Z).
Prints what it finds; exit status 1 on a miss."""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
import bmp24  # noqa: E402

MARGIN = 4


def table(test):
    return bytes(1 if test(v) else 0 for v in range(256))


# Per channel (blue, green, red), a byte table of the test each must pass.
WHITE = (table(lambda v: v > 200),) * 3
BLACK = (table(lambda v: v < 60),) * 3
RED = (table(lambda v: v < 110), table(lambda v: v < 110), table(lambda v: v > 170))


def pixels(row, tests):
    """The x of every pixel of a row whose three channels pass their tests."""
    mask = -1
    for c in range(3):
        mask &= int.from_bytes(row[c::3].translate(tests[c]), 'big')
    if not mask:
        return []
    n = len(row) // 3
    flags = mask.to_bytes(n, 'big')
    return [x for x in range(n) if flags[x]]


def without_figures(marks, run_x, run_y):
    """The marks without the straight lines of drawn figures (the test mode's
    crosses): horizontal runs longer than run_x, vertical ones than run_y."""
    lit = [set(m) for m in marks]
    drop = [set() for _ in marks]
    for y, xs in enumerate(marks):
        run = []
        for x in xs + [None]:
            if run and (x is None or x != run[-1] + 1):
                if len(run) > run_x:
                    drop[y].update(run)
                run = []
            if x is not None:
                run.append(x)
    for x in sorted({x for m in marks for x in m}):
        y = 0
        while y < len(marks):
            if x in lit[y]:
                top = y
                while y < len(marks) and x in lit[y]:
                    y += 1
                if y - top > run_y:
                    for k in range(top, y):
                        drop[k].add(x)
            y += 1
    return [[x for x in m if x not in d] for m, d in zip(marks, drop)]


def bands(marks):
    """The runs of rows holding text pixels (two or more a row), as (top,
    bottom, xs): inclusive rows and the sorted x of their pixels."""
    y = 0
    while y < len(marks):
        if len(marks[y]) < 2:
            y += 1
            continue
        top = y
        while y < len(marks) and len(marks[y]) >= 2:
            y += 1
        yield top, y - 1, sorted({x for r in marks[top:y] for x in r})


def runs(xs, gap):
    """Sorted x split where more than gap apart, as (x0, x1), inclusive."""
    out = []
    for x in xs:
        if out and x - out[-1][1] <= gap:
            out[-1][1] = x
        else:
            out.append([x, x])
    return [tuple(r) for r in out]


def lines_of(rows, tests, letter, figures=None):
    """Text lines as (x0, y0, x1, y1), inclusive; figures (run_x, run_y):
    drawn lines left out first (without_figures)."""
    marks = [pixels(row, tests) for row in rows]
    if figures:
        marks = without_figures(marks, *figures)
    return [(x0, top, x1, bottom) for top, bottom, xs in bands(marks) for x0, x1 in runs(xs, 2 * letter)]


def inside(line, w, h):
    x0, y0, x1, y1 = line
    return x0 >= MARGIN and y0 >= MARGIN and x1 <= w - 1 - MARGIN and y1 <= h - 1 - MARGIN


class Screen:
    """A picture's size and the fonts' measures in its pixels."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.vga = abs(w / h - 4 / 3) <= abs(w / h - 1360 / 768)
        sw, sh = (640, 480) if self.vga else (1360, 768)
        sx, sy = w / sw, h / sh
        self.caption, self.caption_line = (11 if self.vga else 16) * sx, (18 if self.vga else 26) * sy
        self.title, self.title_line = (16 if self.vga else 26) * sx, (22 if self.vga else 34) * sy
        self.testmode, self.testmode_line = (12 if self.vga else 20) * sx, (16 if self.vga else 24) * sy
        self.cell_w, self.cell_h = w // 80, h // (30 if w * 3 == h * 4 else 24)


failed = []


def check(ok, what):
    if not ok:
        failed.append(what)
        print('wrong: ' + what)


def picture(path):
    rows = bmp24.rows(path)
    return rows, Screen(len(rows[0]) // 3, len(rows))


def laid_out(path, tests, letter, height, least, what, figures=False):
    """The lines of a picture, each inside and no taller than a line."""
    rows, s = picture(path)
    lines = lines_of(rows, tests, letter(s), (1.5 * letter(s), 1.2 * height(s)) if figures else None)
    print('%s (%dx%d): lines %s' % (path, s.w, s.h, lines))
    check(len(lines) >= least, '%s: %d lines or more (%s)' % (path, least, what))
    for line in lines:
        check(inside(line, s.w, s.h), '%s: line %s inside the screen' % (path, line))
        check(line[3] - line[1] < height(s) + 3, '%s: line %s no taller than one line of text' % (path, line))
    return lines, s


def debug_print(path, count):
    lines, s = laid_out(path, WHITE, lambda s: s.cell_w, lambda s: s.cell_h, count, 'the start-up text')
    # Blanks within a line split it into runs; the runs of a line share its rows.
    check(len({ln[1] for ln in lines}) == count, '%s: %d lines of start-up text' % (path, count))


def logo(path):
    lines, s = laid_out(path, BLACK, lambda s: s.title, lambda s: s.title_line, 1, 'the maker logo')
    check(len(lines) == 1, '%s: one line of black text' % path)
    if lines:
        x0, _, x1, _ = lines[0]
        check(x1 - x0 >= 0.85 * 25 * s.title, '%s: the logo text whole' % path)
        check(abs((x0 + x1) / 2 - s.w / 2) <= 2 * s.title, '%s: the logo text centred' % path)


def title(path):
    lines, s = laid_out(path, WHITE, lambda s: s.title, lambda s: s.title_line, 4,
                        "the title's texts and the invitation's, each a line of its own")
    check(any(x1 - x0 >= 0.85 * 18 * s.title for x0, _, x1, _ in lines), '%s: "PRESS START BUTTON" whole' % path)
    for x0, y0, x1, y1 in lines:
        check(abs((x0 + x1) / 2 - s.w / 2) <= s.title, '%s: line %s centred' % (path, (x0, y0, x1, y1)))


def play(path):
    lines, s = laid_out(path, WHITE, lambda s: s.caption, lambda s: s.caption_line, 4, "both players' gauges")
    left = [ln for ln in lines if ln[2] < s.w / 2]
    right = [ln for ln in lines if ln[0] >= s.w / 2]
    check(len(left) >= 2 and len(right) >= 2, '%s: two labels in each half' % path)
    check(len(left) + len(right) == len(lines), '%s: no line across the middle' % path)


def result_lines(path, s, lines, title_letters):
    print('%s (%dx%d): lines %s' % (path, s.w, s.h, lines))
    for line in lines:
        check(inside(line, s.w, s.h), '%s: line %s inside the screen' % (path, line))
    check(any(y0 >= 0.55 * s.h and x1 - x0 >= 0.85 * title_letters * s.caption for x0, y0, x1, _ in lines),
          '%s: the result\'s title whole below the panels' % path)


def result(paths):
    for path in paths:
        rows, s = picture(path)
        lines = lines_of(rows, WHITE, s.caption)
        check(len(lines) >= 5, '%s: the panels have arrived' % path)
        result_lines(path, s, lines, 6)


def ending(paths):
    over, results = [], []
    for path in paths:
        rows, s = picture(path)
        reds = lines_of(rows, RED, s.caption)
        if reds and results:
            over.append((path, s, reds))
        elif not over:
            whites = lines_of(rows, WHITE, s.caption)
            if len(whites) >= 5:
                results.append((path, s, whites))
    print('result pictures %s, game over pictures %s' % ([r[0] for r in results], [o[0] for o in over]))
    check(results, 'a picture of the result')
    check(over, 'a picture of the game over')
    for path, s, lines in results:
        result_lines(path, s, lines, 16)
    for path, s, lines in over:
        print('%s (%dx%d): red lines %s' % (path, s.w, s.h, lines))
        check(len(lines) == 1, '%s: one line of game over text' % path)
        x0, y0, x1, y1 = lines[0]
        check(inside(lines[0], s.w, s.h), '%s: the game over text inside the screen' % path)
        check(x1 - x0 >= 0.85 * 9 * s.caption, '%s: the game over text whole' % path)
        check(abs((x0 + x1) / 2 - s.w / 2) <= 2 * s.caption, '%s: the game over text centred' % path)


def entry(path):
    lines, s = laid_out(path, WHITE, lambda s: s.caption, lambda s: s.caption_line, 3,
                        'the title, the timer and the letters')
    rows, _ = picture(path)
    # The letters' row: the band of text rows that splits into the most
    # glyphs (a gap of half a letter parts two letters, never one).
    best, band = [], None
    for top, bottom, xs in bands([pixels(row, WHITE) for row in rows]):
        found = runs(xs, s.caption / 2)
        if len(found) > len(best):
            best, band = found, (top, bottom)
    print('%s: the letters\' row %s' % (path, best))
    check(len(best) == 26, '%s: 26 letters in a row (%d)' % (path, len(best)))
    if len(best) != 26:
        return
    column = s.w / 26
    for k, (x0, x1) in enumerate(best):
        letter = chr(ord('A') + k)
        check(inside((x0, band[0], x1, band[1]), s.w, s.h), '%s: %s inside the screen' % (path, letter))
        check(x1 - x0 < s.caption, '%s: %s one letter wide' % (path, letter))
        check(int((x0 + x1) / 2 / column) == k, '%s: %s (x %d..%d) in the column that picks it' % (path, letter, x0, x1))


def ranked(path, letters):
    rank_adr = 0xC300
    sram = open(path, 'rb').read()
    name = struct.unpack_from('<4i', sram, rank_adr + 12 + 4)
    print('%s: the top row named %s' % (path, name))
    check(list(name[:3]) == [ord(c) - ord('A') for c in letters], 'the top row named %s' % letters)


def main():
    kinds = ('poweron', 'preload', 'logo', 'title', 'play', 'ending', 'result', 'entry', 'ranking', 'testmode', 'ranked')
    if len(sys.argv) < 3 or sys.argv[1] not in kinds:
        sys.exit(__doc__)
    kind, paths = sys.argv[1], sys.argv[2:]
    if kind == 'ranked':
        ranked(paths[0], paths[1])
    elif kind == 'ending':
        ending(paths)
    elif kind == 'result':
        result(paths)
    for path in paths if kind not in ('ranked', 'ending', 'result') else []:
        if kind == 'poweron':
            debug_print(path, 3)
        elif kind == 'preload':
            debug_print(path, 2)
        elif kind == 'logo':
            logo(path)
        elif kind == 'title':
            title(path)
        elif kind == 'play':
            play(path)
        elif kind == 'entry':
            entry(path)
        elif kind == 'ranking':
            laid_out(path, WHITE, lambda s: s.caption, lambda s: s.caption_line, 11, 'the title and ten rows')
        elif kind == 'testmode':
            laid_out(path, WHITE, lambda s: s.testmode, lambda s: s.testmode_line, 3, 'a screen of the test mode', True)
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
