#!/usr/bin/env python3
"""check_toolkit.py KIND PICTURE.bmp [ARG...]: the debug program's menus of
debug text at any display size, read from pictures of its window.

select PICTURE ROW: the mode-select menu: its title and rows are lines of
  white text inside the window, one a row; prints "X Y", the middle of row
  ROW's text (the rows stand at equal distances below the title; an empty
  row has no text).
hover PICTURE ROW: the same menu with the pointer over row ROW: that row, and
  it alone, shows the cursor "-> " (it starts three cells left of the
  others).
sound PICTURE: the sound test's widget panel: every text inside the window
  and inside one box (the same colour just left and just right of it); prints
  "X Y", the middle of the fourth row of the list's text.
chosen PICTURE: the panel after a click on the fourth row's text: that row
  alone is marked (the list's red row), and the active track (the tracks' red
  box) shows its text, glyph for glyph. The widgets' texts are the debug
  print's 8 x 8 font in cells of 8 units of the panel's space (640 x 480 on
  a display nearer 4:3, else 1360 x 768) stretched over the window, each at
  its widget's corner + 4 units rounded down to its cell; glyphs are read at
  the centres of their texels.
Prints what it finds; exit status 1 on a miss."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
import bmp24  # noqa: E402
from check_layouts import WHITE, inside, lines_of  # noqa: E402

failed = []


def check(ok, what):
    if not ok:
        failed.append(what)
        print('wrong: ' + what)


def picture(path):
    rows = bmp24.rows(path)
    return rows, len(rows[0]) // 3, len(rows)


def rgb(rows, x, y):
    r = rows[y]
    return (r[3 * x + 2], r[3 * x + 1], r[3 * x])


def menu_rows(path):
    """The menu's lines of 8-pixel debug text, top first: the title, then the
    rows with text; the distance of two rows."""
    rows, w, h = picture(path)
    lines = sorted(lines_of(rows, WHITE, 8), key=lambda ln: (ln[1], ln[0]))
    for line in lines:
        check(inside(line, w, h), '%s: line %s inside the window' % (path, line))
    for a, b in zip(lines, lines[1:]):
        check(b[1] > a[3], '%s: lines %s and %s apart' % (path, a, b))
    steps = sorted(b[1] - a[1] for a, b in zip(lines[1:], lines[2:]))
    return lines, steps[0] if steps else 0


def row_line(lines, step, row):
    """The line of menu row `row`, or None: rows step apart from the first."""
    first = lines[1]
    for line in lines[1:]:
        if abs(line[1] - (first[1] + row * step)) <= step // 4:
            return line
    return None


def select(path, row):
    lines, step = menu_rows(path)
    print('%s: %d lines, rows %d apart' % (path, len(lines), step))
    check(len(lines) >= 12 and step > 0, '%s: the title and the rows' % path)
    line = row_line(lines, step, row)
    check(line is not None, '%s: row %d' % (path, row))
    if line:
        print('%d %d' % ((line[0] + line[2]) // 2, (line[1] + line[3]) // 2))


def hover(path, row):
    lines, step = menu_rows(path)
    line = row_line(lines, step, row)
    check(line is not None, '%s: row %d' % (path, row))
    if not line:
        return
    others = [ln for ln in lines[1:] if ln is not line]
    left = min(ln[0] for ln in others)
    print('%s: row %d starts at %d, the other rows at %d' % (path, row, line[0], left))
    check(left - line[0] >= 16, '%s: the cursor on row %d' % (path, row))
    check(all(ln[0] == left for ln in others), '%s: no cursor on another row' % path)


class Panel:
    """The sound test's panel in a picture: its space and the list's rows."""

    def __init__(self, path):
        self.rows, self.w, self.h = picture(path)
        self.path = path
        vga = abs(self.w / self.h - 4 / 3) <= abs(self.w / self.h - 1360 / 768)
        self.sw, self.sh = (640, 480) if vga else (1360, 768)
        self.sx, self.sy = self.w / self.sw, self.h / self.sh
        self.lines = lines_of(self.rows, WHITE, 8 * self.sx)

    def unit(self, x, y):
        return x / self.sx, y / self.sy

    def pixel(self, ux, uy):
        return int(ux * self.sx), int(uy * self.sy)

    def colour(self, ux, uy):
        x, y = self.pixel(ux, uy)
        return rgb(self.rows, min(self.w - 1, max(0, x)), min(self.h - 1, max(0, y)))

    def box_at(self, ux, uy):
        """The box of one colour round the point (units): its rectangle."""
        c = self.colour(ux, uy)
        x0 = ux
        while x0 > 0 and self.colour(x0 - 1, uy) == c:
            x0 -= 1
        y0 = uy
        while y0 > 0 and self.colour(ux, y0 - 1) == c:
            y0 -= 1
        return c, x0, y0

    def glyphs(self, ux, uy, count):
        """The glyphs of `count` cells from the cell holding (ux, uy)."""
        cx, cy = int(ux // 8) * 8, int(uy // 8) * 8
        out = []
        for k in range(count):
            g = []
            for ty in range(8):
                for tx in range(8):
                    x, y = self.pixel(cx + 8 * k + tx + 0.5, cy + ty + 0.5)
                    g.append(min(rgb(self.rows, min(self.w - 1, x), min(self.h - 1, y))) > 200)
            out.append(tuple(g))
        return out

    def list_rows(self):
        """The list's rows: (top in units, colour), from the list's column."""
        ux = 30
        found, uy, last = [], 100, None
        while uy < self.sh:
            c = self.colour(ux, uy)
            if c != last and c != (0, 0, 0) and self.colour(ux, uy + 8) == c:
                found.append((uy, c))
            last = c
            uy += 1
        return found


def sound(path):
    p = Panel(path)
    print('%s (%dx%d): lines %s' % (path, p.w, p.h, p.lines))
    check(len(p.lines) >= 20, '%s: the panel\'s texts' % path)
    for line in p.lines:
        x0, y0, x1, y1 = line
        check(inside(line, p.w, p.h), '%s: line %s inside the window' % (path, line))
        mid = (y0 + y1) // 2
        left, right = rgb(p.rows, max(0, x0 - 2), mid), rgb(p.rows, min(p.w - 1, x1 + 2), mid)
        check(left == right, '%s: line %s inside one box (%s left, %s right)' % (path, line, left, right))
    rows = p.list_rows()
    check(len(rows) >= 4, '%s: the list\'s rows' % path)
    if len(rows) >= 4:
        uy = rows[3][0] + 8
        x, y = p.pixel(24 + 40, uy)
        print('%d %d' % (x, y))


def chosen(path):
    p = Panel(path)
    rows = p.list_rows()
    check(len(rows) >= 4, '%s: the list\'s rows' % path)
    if len(rows) < 4:
        return
    red = [i for i, (_, c) in enumerate(rows) if c[0] > 100 and c[1] < 40 and c[2] < 40]
    print('%s: list rows %s, marked %s' % (path, [r[0] for r in rows], red))
    check(red == [3], '%s: the fourth row marked' % path)
    # The active track: the red box right of the list.
    c, tx, ty = p.box_at(20 + 208 + 20, 124 + 8)
    check(c[0] > 100 and c[1] < 40 and c[2] < 40, '%s: the active track is the first' % path)
    row = p.glyphs(20 + 4, rows[3][0] + 4, 24)
    track = p.glyphs(tx + 4, ty + 4, 24)
    letters = sum(1 for g in row if any(g))
    print('%s: the row\'s %d glyphs, the track\'s %d' % (path, letters, sum(1 for g in track if any(g))))
    check(letters >= 8 and row == track, '%s: the track shows the fourth row\'s text' % path)


def main():
    kinds = ('select', 'hover', 'sound', 'chosen')
    if len(sys.argv) < 3 or sys.argv[1] not in kinds:
        sys.exit(__doc__)
    kind, path = sys.argv[1], sys.argv[2]
    if kind == 'select':
        select(path, int(sys.argv[3]))
    elif kind == 'hover':
        hover(path, int(sys.argv[3]))
    elif kind == 'sound':
        sound(path)
    else:
        chosen(path)
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
