#!/usr/bin/env python3
"""check_lighting.py DAY.bmp DUSK.bmp: the play stage lit by its lighting
files. The scenery below the horizon (the lower half of the picture) must be
drawn in both, brighter by day, and, against the ground's own colour, lit
neutrally by day and redder than blue at dusk. Prints the mean colours; exit
status 1 on a miss."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'support'))
import bmp24  # noqa: E402


# The mean of the ground's two checker greens, as drawn (red, green, blue).
GROUND = (70.0, 117.5, 50.0)


def lower_half_mean(path):
    picture = bmp24.rows(path)
    total = [0, 0, 0]
    count = 0
    for row in picture[len(picture) * 5 // 8:]:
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
    tint_day = [c / g for c, g in zip(day, GROUND)]
    tint_dusk = [c / g for c, g in zip(dusk, GROUND)]
    if tint_dusk[0] <= tint_dusk[2] * 1.2:
        misses.append('dusk is not red')
    if tint_day[2] < tint_day[0] * 0.8:
        misses.append('day is tinted like dusk')
    for m in misses:
        print('check_lighting: ' + m)
    return 1 if misses else 0


if __name__ == '__main__':
    sys.exit(main())
