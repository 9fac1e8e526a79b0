#!/usr/bin/env python3
"""check_soldiers.py STAGEPLAY FS_DIR run|picture: stageplay over the soldiers'
stage with the object banks power-on loads.

run: every figure of the stage is created, wakes, walks its path toward the
camera (action of its walk) and its brain and action states are printed over
the route, the brain's by name; a soldier kind attacks; the last line is the
final "Script End".

picture: frame 200 is written as a BMP; at the chest of every awake figure
(the place stageplay prints) some pixel has that kind's body colour, shaded
as the generated figures shade their faces and blended toward the sky by the
fog, and is nearer that colour than any other kind's; the corners keep the
sky. Exit status 1 on a miss."""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'support'))
import bmp24  # noqa: E402

# The generated figures' body colours by object type, as R, G, B (the
# soldier table of tools/mkfs/MkfsSoldiers.cpp), and each kind's walk action.
KINDS = {
    0: ('SovietSoldier01', (0xD0, 0x20, 0x20), 1),
    1: ('SovietSoldier02', (0xF0, 0x80, 0x10), 0),
    2: ('SovietSoldier03', (0xE8, 0xD8, 0x10), 1),
    4: ('SovietSoldier05', (0x80, 0xE0, 0x20), 1),
    5: ('SovietSoldier06', (0x20, 0xA0, 0x30), 0),
    7: ('SovietSoldier08', (0x20, 0xD0, 0xE0), 0),
    9: ('SovietSoldier10', (0x20, 0x40, 0xE0), 44),
    12: ('VietnamSoldier13', (0x90, 0x20, 0xC0), 26),
    13: ('VietnamSoldier14', (0xE0, 0x20, 0xD0), 0),
    14: ('VietnamSoldier15', (0x70, 0x40, 0x20), 2),
    16: ('VietnamSoldier17', (0xF0, 0xF0, 0xF0), 1),
    48: ('HumanWithGun', (0xFF, 0xA0, 0xB0), 3),
}
SKY = (140, 179, 230)
SHADES = (0.4, 0.6, 0.7, 0.8, 0.9, 1.0)   # the faces' shading
BANKS = ['object_SovietSoldier01', 'object_SovietSoldier02', 'object_SovietSoldier03', 'object_SovietSoldier05',
         'object_SovietSoldier06', 'object_SovietSoldier08', 'object_SovietSoldier10', 'object_VietnamSoldier13',
         'object_VietnamSoldier14', 'object_VietnamSoldier15', 'object_VietnamSoldier17', 'object_Torvo',
         'object_AssultRifle01', 'object_AssultRifle02', 'object_MachineGun01', 'object_Knife01', 'object_VSS',
         'object_Handgun01', 'object_Handgun02', 'object_SoldierCollision']


def fail(why, out=''):
    print('check_soldiers: ' + why)
    for line in out.splitlines()[-5:]:
        print(line)
    sys.exit(1)


def stageplay(args):
    cmd = [sys.argv[1], '--frames', '900', '--fs', sys.argv[2]]
    for bank in BANKS:
        cmd += ['--bank', bank]
    run = subprocess.run(cmd + args + ['soldier/startup.bribin'], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, universal_newlines=True, timeout=600)
    return run.returncode, run.stdout


def distance(pixel, colour):
    """The least largest channel difference of pixel from colour under any
    face shade and a fog blend toward the sky of 0 to 0.7."""
    best = 255.0
    for shade in SHADES:
        for step in range(15):
            fog = step * 0.05
            model = [(1 - fog) * shade * c + fog * s for c, s in zip(colour, SKY)]
            best = min(best, max(abs(p - m) for p, m in zip(pixel, model)))
    return best


def check_run():
    code, out = stageplay([])
    if code != 0 or not out.rstrip().endswith(')Script End'):
        fail('the run did not end with the final script', out)
    if 'stageplay: 20 banks loaded' not in out:
        fail('the power-on banks did not load', out)
    seen = {}
    for m in re.finditer(r'^  obj (\d+) type (\d+) pos \(\S+ \S+ (\S+)\) .* action (-?\d+) frame \S+ '
                         r'brain (\S+) state (\S+)( attacking)?$', out, re.M):
        seen.setdefault(int(m.group(2)), []).append(
            (float(m.group(3)), int(m.group(4)), m.group(5), m.group(6), m.group(7) is not None))
    for kind_type, (name, _, walk) in KINDS.items():
        lines = seen.get(kind_type, [])
        if not lines:
            fail('%s (type %d) not shown' % (name, kind_type), out)
        if len(lines) < 10:
            fail('%s shown %d times, not over the route' % (name, len(lines)), out)
        if any(brain == 'none' for _, _, brain, _, _ in lines):
            fail('%s in a brain state without a name' % name, out)
        if lines[0][1] != walk:
            fail('%s does not walk with action %d first: %d' % (name, walk, lines[0][1]), out)
        if lines[-1][0] >= lines[0][0]:
            fail('%s did not come toward the camera' % name, out)
        if kind_type < 20 and not any(attacking for *_, attacking in lines):
            fail('%s never attacked' % name, out)
        print('check_soldiers: %s: %d lines, states %s' % (
            name, len(lines), ', '.join(sorted({'%s/%s' % (b, s) for _, _, b, s, _ in lines}))))


def check_picture():
    if os.path.exists('soldiers.bmp'):
        os.remove('soldiers.bmp')
    code, out = stageplay(['--gl', 'soldiers.bmp', '--shot', '200'])
    if code != 0 or not os.path.exists('soldiers.bmp'):
        fail('no picture', out)
    picture = bmp24.rows('soldiers.bmp')
    height, width = len(picture), len(picture[0]) // 3

    def pixel(x, y):
        row = picture[y]
        return (row[3 * x + 2], row[3 * x + 1], row[3 * x])

    for x, y in ((2, 2), (width - 3, 2)):
        if distance(pixel(x, y), SKY) > 3:
            fail('the corner (%d %d) is not the sky: %s' % (x, y, pixel(x, y)))
    places = re.findall(r'^stageplay: obj (\d+) type (\d+) chest at \((-?\d+) (-?\d+)\)$', out, re.M)
    if not places:
        fail('no figure placed in the picture', out)
    for obj, kind_type, sx, sy in places:
        kind_type, sx, sy = int(kind_type), int(sx), int(sy)
        if kind_type not in KINDS:
            continue
        name, colour, _ = KINDS[kind_type]
        if not (8 <= sx < width - 8 and 8 <= sy < height - 8):
            fail('%s (object %s) outside the picture at (%d %d)' % (name, obj, sx, sy))
        found = None
        for y in range(sy - 8, sy + 9):
            for x in range(sx - 8, sx + 9):
                p = pixel(x, y)
                own = distance(p, colour)
                if own <= 8 and all(distance(p, c) > own for t, (_, c, _) in KINDS.items() if t != kind_type):
                    found = (x, y, p)
                    break
            if found:
                break
        if not found:
            fail('%s (object %s): no pixel of its colour near (%d %d); there %s' % (name, obj, sx, sy,
                                                                                    pixel(sx, sy)))
        print('check_soldiers: %s drawn at (%d %d) in %s' % (name, found[0], found[1], found[2]))


def main():
    if len(sys.argv) != 4 or sys.argv[3] not in ('run', 'picture'):
        sys.exit(__doc__)
    check_run() if sys.argv[3] == 'run' else check_picture()


if __name__ == '__main__':
    main()
