#!/usr/bin/env python3
"""check_kinds2.py STAGEPLAY FS_DIR run|picture: stageplay over the stage of
the grenadier, rocket, flame and kind-11 soldiers and their bosses
("kinds2/startup.bribin") with the object banks power-on loads.

run: every figure wakes, walks its path toward the camera and its brain and
action states are printed over the route, the brain's by name; every kind
that fights attacks (the bosses' attacks are their scripts'), a grenade and a
rocket are seen in flight; the last line is the final "Script End".

picture: frame 200 is written as a BMP; at the chest of every figure some
pixel has its kind's body colour (shaded and fogged as check_soldiers
allows) and is nearer that colour than any other kind's, and at the grenade
and at each rocket in flight, some pixel has the projectile's colour.
Exit status 1 on a miss."""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'support'))
import bmp24  # noqa: E402
from check_soldiers import KINDS as SOLDIERS, distance  # noqa: E402

# Body colours by object type, as R, G, B (KindFigures in
# tools/mkfs/MkfsSoldiers.cpp), each kind's walk action and whether it
# attacks when the stage's script asks.
KINDS = {
    3: ('SovietSoldier04', (0x10, 0xC0, 0xA0), 2, True),
    6: ('SovietSoldier07', (0xF0, 0x10, 0x70), 1, True),
    11: ('SovietSoldier12', (0x70, 0x30, 0xF0), 1, True),
    8: ('SovietSoldier09', (0x30, 0xF0, 0x90), 0, True),
    67: ('SovietSoldier09_Boss', (0x30, 0xF0, 0x90), 0, False),
    10: ('SovietSoldier11', (0x10, 0x80, 0xC0), 2, True),
    81: ('SovietSoldier11_ST1Boss', (0x10, 0x80, 0xC0), 2, False),
    129: ('SovietSoldier11_ST3Boss', (0xF0, 0xC0, 0x80), 0, False),
}
GRENADE, ROCKET = 1004, 1009
PROJECTILES = {GRENADE: ('grenade', (0xC0, 0xFF, 0x40)), ROCKET: ('rocket', (0xFF, 0x70, 0xFF))}
BANKS = ['object_SovietSoldier04', 'object_SovietSoldier07', 'object_SovietSoldier12', 'object_SovietSoldier09',
         'object_SovietSoldier11', 'object_SovietSoldier18', 'object_AssultRifle01', 'object_FlameThrower01',
         'object_Grenade01', 'object_RPG', 'object_SoldierCollision']


def fail(why, out=''):
    print('check_kinds2: ' + why)
    for line in out.splitlines()[-5:]:
        print(line)
    sys.exit(1)


def stageplay(args):
    cmd = [sys.argv[1], '--frames', '900', '--fs', sys.argv[2]]
    for bank in BANKS:
        cmd += ['--bank', bank]
    run = subprocess.run(cmd + args + ['kinds2/startup.bribin'], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, universal_newlines=True, timeout=600)
    return run.returncode, run.stdout


def check_run():
    code, out = stageplay([])
    if code != 0 or not out.rstrip().endswith(')Script End'):
        fail('the run did not end with the final script', out)
    if 'stageplay: %d banks loaded' % len(BANKS) not in out:
        fail('the power-on banks did not load', out)
    seen = {}
    for m in re.finditer(r'^  obj (\d+) type (\d+) pos \(\S+ (\S+) (\S+)\) .* action (-?\d+) frame \S+ '
                         r'brain (\S+) state (\S+)( attacking)?$', out, re.M):
        seen.setdefault(int(m.group(2)), []).append(
            (float(m.group(3)), float(m.group(4)), int(m.group(5)), m.group(6), m.group(7), m.group(8) is not None))
    for kind_type, (name, _, walk, attacks) in KINDS.items():
        lines = seen.get(kind_type, [])
        if len(lines) < 10:
            fail('%s (type %d) shown %d times, not over the route' % (name, kind_type, len(lines)), out)
        if any(brain == 'none' for *_, brain, _, _ in lines):
            fail('%s in a brain state without a name' % name, out)
        if lines[0][2] != walk:
            fail('%s does not walk with action %d first: %d' % (name, walk, lines[0][2]), out)
        if lines[-1][1] >= lines[0][1]:
            fail('%s did not come toward the camera' % name, out)
        if attacks and not any(line[-1] for line in lines):
            fail('%s never attacked' % name, out)
        print('check_kinds2: %s: %d lines, states %s' % (
            name, len(lines), ', '.join(sorted({'%s/%s' % (b, s) for *_, b, s, _ in lines}))))
    for kind_type, (name, _) in PROJECTILES.items():
        flying = [line for line in seen.get(kind_type, []) if line[4] == 'STID_ACT_FRONT_MOVE']
        if not flying:
            fail('no %s seen in flight' % name, out)
        # Toward the camera (high above the stage, at its front): up and nearer.
        if flying[-1][0] <= flying[0][0] - 0.01 or flying[-1][1] >= flying[0][1]:
            fail('the %s does not fly toward the camera: %s' % (name, flying), out)
        print('check_kinds2: %s in flight on %d lines' % (name, len(flying)))


def check_picture():
    if os.path.exists('kinds2.bmp'):
        os.remove('kinds2.bmp')
    code, out = stageplay(['--gl', 'kinds2.bmp', '--shot', '200'])
    if code != 0 or not os.path.exists('kinds2.bmp'):
        fail('no picture', out)
    picture = bmp24.rows('kinds2.bmp')
    height, width = len(picture), len(picture[0]) // 3

    def pixel(x, y):
        row = picture[y]
        return (row[3 * x + 2], row[3 * x + 1], row[3 * x])

    # Every colour a pixel could be taken for: these kinds', the soldiers'.
    others = [c for _, c, _, _ in KINDS.values()] + [c for _, c, _ in SOLDIERS.values()]

    def find(sx, sy, colour, reach):
        rivals = [c for c in others if c != colour]
        for y in range(max(0, sy - reach), min(height, sy + reach + 1)):
            for x in range(max(0, sx - reach), min(width, sx + reach + 1)):
                p = pixel(x, y)
                own = distance(p, colour)
                if own <= 8 and all(distance(p, c) > own for c in rivals):
                    return x, y, p
        return None

    places = re.findall(r'^stageplay: obj (\d+) type (\d+) (chest|origin) at \((-?\d+) (-?\d+)\)( hidden)?$', out, re.M)
    drawn = set()
    for obj, kind_type, _, sx, sy, hidden in places:
        kind_type, sx, sy = int(kind_type), int(sx), int(sy)
        if kind_type in KINDS:
            name, colour, _, _ = KINDS[kind_type]
            reach = 8
        elif kind_type in PROJECTILES and not hidden:
            name, colour = PROJECTILES[kind_type]
            reach = 16
        else:
            continue
        if not (0 <= sx < width and 0 <= sy < height):
            fail('%s (object %s) outside the picture at (%d %d)' % (name, obj, sx, sy))
        found = find(sx, sy, colour, reach)
        if not found:
            fail('%s (object %s): no pixel of its colour near (%d %d); there %s' % (name, obj, sx, sy,
                                                                                    pixel(sx, sy)))
        drawn.add(kind_type)
        print('check_kinds2: %s (object %s) drawn at (%d %d) in %s' % (name, obj, found[0], found[1], found[2]))
    missing = [KINDS.get(t, PROJECTILES.get(t, ('?',)))[0] for t in list(KINDS) + list(PROJECTILES) if t not in drawn]
    if missing:
        fail('not in the picture: %s' % ', '.join(missing), out)


def main():
    if len(sys.argv) != 4 or sys.argv[3] not in ('run', 'picture'):
        sys.exit(__doc__)
    check_run() if sys.argv[3] == 'run' else check_picture()


if __name__ == '__main__':
    main()
