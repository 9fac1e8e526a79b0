#!/usr/bin/env python3
"""check_viewer.py model|sprite PICTURE.bmp: the viewers' pictures at
1024x768. model: the figure's green and white striped texture in the middle
of the screen, where the model viewer's camera looks, in patches the
ground grid's lines cannot make. sprite: the sample
sprite's face at (256, 192) of 256 x 192 in the 640 x 480 sprite space, so at
(410, 307) of 410 x 307 pixels on the screen, orange on its left half and
blue on its right, and none of either around it. Prints the counts; exit
status 1 on a miss."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
import bmp24  # noqa: E402


def near(p, q, tol=40):
    return all(abs(a - b) <= tol for a, b in zip(p, q))


def main():
    kind, path = sys.argv[1], sys.argv[2]
    rows = bmp24.rows(path)

    def px(x, y):
        r = rows[y]
        return r[3 * x + 2], r[3 * x + 1], r[3 * x]   # B, G, R stored

    def count(colour, x0, y0, x1, y1, tol=40):
        return sum(1 for y in range(y0, y1) for x in range(x0, x1) if near(px(x, y), colour, tol))

    if kind == 'sprite':
        orange, blue = (0xFF, 0x8C, 0x00), (0x28, 0x5A, 0xFF)
        left = count(orange, 418, 315, 606, 606)
        right = count(blue, 622, 315, 810, 606)
        outside = sum(count(c, *box) for c in (orange, blue)
                      for box in ((0, 0, 1024, 300), (0, 622, 1024, 768), (0, 300, 402, 622), (826, 300, 1024, 622)))
        full = 188 * 291
        print('orange left %d, blue right %d (of %d each), either outside %d' % (left, right, full, outside))
        return 0 if left >= 0.95 * full and right >= 0.95 * full and outside == 0 else 1
    # The figure stands at the origin, the camera above and in front of it:
    # patches of its stripes, green and white, wider and taller than the
    # grid's one-pixel lines (the green axis among them).
    def solid(colour, x, y):
        return all(near(px(x + dx, y + dy), colour, 60) for dx, dy in ((0, 0), (-4, 0), (4, 0), (0, -3), (0, 3)))
    box = [(x, y) for y in range(184, 584) for x in range(312, 712)]
    green = sum(1 for x, y in box if solid((0, 255, 0), x, y))
    white = sum(1 for x, y in box if solid((255, 255, 255), x, y))
    print('solid green %d, solid white %d in the middle 400 x 400' % (green, white))
    return 0 if green >= 100 and white >= 40 else 1

if __name__ == '__main__':
    sys.exit(main())
