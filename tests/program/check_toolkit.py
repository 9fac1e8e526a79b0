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
sound PICTURE: the sound test's widget panel: every text (the sliders'
  rails and ticks left out) inside the window and inside one box (one colour
  all along it just above and just below); prints "X Y", the middle of the
  text of the list's row 17 (a long name, cut at the row's end).
chosen PICTURE: the panel after a click on that row's text: that row alone
  is marked (the list's red row), and the active track (the tracks' red box)
  shows its text, glyph for glyph. The widgets' texts are the debug
  print's 8 x 8 font in cells of 8 units of the panel's space (640 x 480 on
  a display nearer 4:3, else 1360 x 768) stretched over the window, each at
  its widget's corner + 4 units rounded down to its cell; glyphs are read at
  the centres of their texels.
Prints what it finds; exit status 1 on a miss."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
import bmp24  # noqa: E402
import check_layouts  # noqa: E402
from check_layouts import WHITE, check, inside, lines_of  # noqa: E402

ROW = 17   # the list's row clicked: its long name, cut at the row's end, unlike the others'


def picture(path):
    rows = bmp24.rows(path)
    return rows, len(rows[0]) // 3, len(rows)


def rgb(rows, x, y):
    r = rows[y]
    return (r[3 * x + 2], r[3 * x + 1], r[3 * x])


def apart(a, b):
    return a[2] < b[0] or b[2] < a[0] or a[3] < b[1] or b[3] < a[1]


def menu_rows(path):
    """The menu's lines of 8-pixel debug text, top first: the title, then the
    rows with text (the lines from the title's left on); the distance of two
    rows. Every line of the picture inside the window and clear of the
    others."""
    rows, w, h = picture(path)
    lines = sorted(lines_of(rows, WHITE, 8), key=lambda ln: (ln[1], ln[0]))
    for i, line in enumerate(lines):
        check(inside(line, w, h), '%s: line %s inside the window' % (path, line))
        for other in lines[i + 1:]:
            check(apart(line, other), '%s: lines %s and %s apart' % (path, line, other))
    if not lines:
        return [], 0
    menu = [ln for ln in lines if ln[0] >= lines[0][0]]
    steps = sorted(b[1] - a[1] for a, b in zip(menu[1:], menu[2:]))
    return menu, steps[0] if steps else 0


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
        # The sliders' rails and ticks are no text.
        self.lines = lines_of(self.rows, WHITE, 8 * self.sx, (12 * self.sx, 9.6 * self.sy))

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
        """The list's rows: (top in units, colour), read down the list's
        right edge (its texts end before it)."""
        ux = 218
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
    # Just above and below a text, past the glyphs' black outline, its box's
    # one colour all along it; a text running out of its box meets another.
    above, below = 1 + math.ceil(p.sy), 1 + math.ceil(p.sy)
    for line in p.lines:
        x0, y0, x1, y1 = line
        check(inside(line, p.w, p.h), '%s: line %s inside the window' % (path, line))
        for y in (y0 - above, y1 + below):
            colours = {rgb(p.rows, x, max(0, min(p.h - 1, y))) for x in range(x0, x1 + 1)}
            check(len(colours) == 1, '%s: line %s inside one box (%s along row %d)' % (path, line, sorted(colours), y))
    rows = p.list_rows()
    check(len(rows) > ROW, '%s: the list\'s rows' % path)
    if len(rows) > ROW:
        x, y = p.pixel(24 + 40, rows[ROW][0] + 8)
        print('%d %d' % (x, y))


def chosen(path):
    p = Panel(path)
    rows = p.list_rows()
    check(len(rows) > ROW, '%s: the list\'s rows' % path)
    if len(rows) <= ROW:
        return
    red = [i for i, (_, c) in enumerate(rows) if c[0] > 100 and c[1] < 40 and c[2] < 40]
    print('%s: list rows %s, marked %s' % (path, [r[0] for r in rows], red))
    check(red == [ROW], '%s: row %d marked' % (path, ROW))
    # The active track: the red box right of the list (found from a point of
    # it below its text and left of its buttons).
    c, tx, ty = p.box_at(20 + 208 + 190, 124 + 20)
    check(c[0] > 100 and c[1] < 40 and c[2] < 40, '%s: the active track is the first' % path)
    # Glyph for glyph; a panel drawn smaller than its space loses a texel
    # here and there, differently at other places: the track's text must be
    # nearest to the row's among the rows' texts, by far.
    track = p.glyphs(tx + 4, ty + 4, 24)

    def distance(k):
        row = p.glyphs(20 + 4, rows[k][0] + 4, 24)
        return sum(a != b for g, h in zip(row, track) for a, b in zip(g, h))

    distances = [distance(k) for k in range(len(rows))]
    lit = sum(sum(g) for g in track)
    print('%s: the track\'s %d lit texels; its distances to the rows %s' % (path, lit, distances))
    others = sorted(d for k, d in enumerate(distances) if k != ROW)
    check(lit >= 40 and others and 3 * distances[ROW] <= others[0],
          '%s: the track shows row %d\'s text' % (path, ROW))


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
    return 1 if check_layouts.failed else 0


if __name__ == '__main__':
    sys.exit(main())
