#!/usr/bin/env python3
"""check_layouts.py title PICTURE.bmp
   check_layouts.py ending PICTURE.bmp...
   check_layouts.py result PICTURE.bmp...

Checks where the full-screen layouts put their texts in pictures of the
program's window, 640 x 480 (the 4:3 class: letters 11 pixels apart in the
caption font, 16 in the title font) or wider (16 and 26).

A text line is a run of rows holding text pixels (white; red for the game
over), cut where a gap wider than two letters splits it. Every line must lie
inside the screen, 4 pixels clear of each edge.

title: the attract title with the raised join invitation: at least four
lines (the name, "PRESS START BUTTON", the invitation's "PRESS START" and its
credits), none taller than a line of the title font (two texts over one
another make one taller line), one as wide as "PRESS START BUTTON".

ending: pictures taken one after another from the total result on. The result
pictures hold five or more white lines (the panels have arrived); the game
over pictures after them hold red text (a red figure of the stage before the
result is no game over). At least one of
each; in each result picture a line as wide as "ALL STAGES CLEAR" below the
panels (in the lower 45 per cent of the screen); in each game over picture
one red line as wide as "GAME OVER" or more, centred.

result: pictures of a stage's result between two stages: five or more white
lines, each inside the screen, one as wide as "RESULT" below the panels.
Prints what it finds; exit status 1 on a miss."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
import bmp24  # noqa: E402

MARGIN = 4


def table(test):
    return bytes(1 if test(v) else 0 for v in range(256))


# Per channel (blue, green, red), a byte table of the test each must pass.
WHITE = (table(lambda v: v > 200),) * 3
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


def lines_of(rows, tests, letter):
    """Text lines as (x0, y0, x1, y1), inclusive."""
    marks = [pixels(row, tests) for row in rows]
    lines = []
    y = 0
    while y < len(marks):
        if len(marks[y]) < 2:
            y += 1
            continue
        top = y
        while y < len(marks) and len(marks[y]) >= 2:
            y += 1
        xs = sorted({x for r in marks[top:y] for x in r})
        start = xs[0]
        for a, b in zip(xs, xs[1:] + [None]):
            if b is None or b - a > 2 * letter:
                lines.append((start, top, a, y - 1))
                start = b
    return lines


def inside(line, w, h):
    x0, y0, x1, y1 = line
    return x0 >= MARGIN and y0 >= MARGIN and x1 <= w - 1 - MARGIN and y1 <= h - 1 - MARGIN


def fonts(w):
    # (caption letter, title letter, title line height)
    return (11, 16, 22) if w == 640 else (16, 26, 34)


failed = []


def check(ok, what):
    if not ok:
        failed.append(what)
        print('wrong: ' + what)


def picture(path):
    rows = bmp24.rows(path)
    return rows, len(rows[0]) // 3, len(rows)


def title(path):
    rows, w, h = picture(path)
    _, letter, height = fonts(w)
    lines = lines_of(rows, WHITE, letter)
    print('%s (%dx%d): lines %s' % (path, w, h, lines))
    check(len(lines) >= 4, 'the title\'s texts and the invitation\'s, each a line of its own')
    for line in lines:
        check(inside(line, w, h), 'line %s inside the screen' % (line,))
        check(line[3] - line[1] < height + 3, 'line %s no taller than one line of text' % (line,))
    check(any(x1 - x0 >= 0.85 * 18 * letter for x0, _, x1, _ in lines), '"PRESS START BUTTON" whole')


def result_lines(path, w, h, lines, title_letters):
    letter = fonts(w)[0]
    print('%s (%dx%d): lines %s' % (path, w, h, lines))
    for line in lines:
        check(inside(line, w, h), '%s: line %s inside the screen' % (path, line))
    check(any(y0 >= 0.55 * h and x1 - x0 >= 0.85 * title_letters * letter for x0, y0, x1, _ in lines),
          '%s: the result\'s title whole below the panels' % path)


def result(paths):
    for path in paths:
        rows, w, h = picture(path)
        lines = lines_of(rows, WHITE, fonts(w)[0])
        check(len(lines) >= 5, '%s: the panels have arrived' % path)
        result_lines(path, w, h, lines, 6)


def ending(paths):
    over, results = [], []
    for path in paths:
        rows, w, h = picture(path)
        letter = fonts(w)[0]
        reds = lines_of(rows, RED, letter)
        if reds and results:
            over.append((path, w, h, reds))
        elif not over:
            whites = lines_of(rows, WHITE, letter)
            if len(whites) >= 5:
                results.append((path, w, h, whites))
    print('result pictures %s, game over pictures %s' % ([r[0] for r in results], [o[0] for o in over]))
    check(results, 'a picture of the result')
    check(over, 'a picture of the game over')
    for path, w, h, lines in results:
        result_lines(path, w, h, lines, 16)
    for path, w, h, lines in over:
        letter = fonts(w)[0]
        print('%s (%dx%d): red lines %s' % (path, w, h, lines))
        check(len(lines) == 1, '%s: one line of game over text' % path)
        x0, y0, x1, y1 = lines[0]
        check(inside(lines[0], w, h), '%s: the game over text inside the screen' % path)
        check(x1 - x0 >= 0.85 * 9 * letter, '%s: the game over text whole' % path)
        check(abs((x0 + x1) / 2 - w / 2) <= 2 * letter, '%s: the game over text centred' % path)


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ('title', 'ending', 'result'):
        sys.exit(__doc__)
    if sys.argv[1] == 'title':
        title(sys.argv[2])
    elif sys.argv[1] == 'result':
        result(sys.argv[2:])
    else:
        ending(sys.argv[2:])
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
