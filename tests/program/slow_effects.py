#!/usr/bin/env python3
"""slow_effects.py PROPERTY.tbl OUT.tbl: the sample tree's particle table
with each of its effects named ten times over, so that the release power-on's
last phase (one effect a frame) lasts long enough for a picture of its text."""
import sys

prop, effects, section = [], [], None
for line in open(sys.argv[1]).read().splitlines():
    if line.startswith('['):
        section = [line]
        (prop if line == '[PROPERTY]' else effects).append(section)
    elif section is not None:
        section.append(line)
out = [line for s in prop for line in s]
for n in range(10):
    for s in effects:
        out += ['[%s_%d]' % (s[0][1:-1], n)] + s[1:]
open(sys.argv[2], 'w').write('\n'.join(out) + '\n')
