#!/usr/bin/env python3
"""check_replay.py LOG1 LOG2 SELECT.BMP FIGURES: two runs of the debug program
replaying the recorded game. Each log must show the mode changes in order
(the mode selection, the attract mode, the game, the play, the stage, the
first stage's result, the second stage, the total result, the end of the
file and the end of the play), every object of both stages woken, and the
objects beaten, the items collected, the damage taken and both players'
results of both stages of the recording itself (FIGURES,
written by record_game.sh), line for line; the picture of the first run's
window at the end shows the mode-select menu's rows. Prints them; exit
status 1 on a miss."""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
import bmp24  # noqa: E402
from check_game import STAGE_OBJECTS  # noqa: E402

ORDER = [r'=== \[JVS_CON\]', r'=== \[ADVER\]', r'=== \[GAME\]', r'GameMgr: play begins', r'GameMgr: stage start-up',
         r'\)ResultStart Player = 2', r'GameMgr: stage 1 begins', r'replay: the file ends after \d+ stage frames',
         r'TotalResultStart Player = 2', r'GameMgr: play ends']
FIGURES = re.compile(r'(Object Beaten|Beaten Object|Item Collected|damaged by|PlayerResult).*')
failed = []


def check(ok, what):
    if not ok:
        failed.append(what)
        print('wrong: ' + what)


def recorded(path):
    """The lines of the log that the recording's figures name, without their source prefix."""
    return [m.group(0) for m in (FIGURES.search(line) for line in open(path, errors='replace')) if m]


def figures(path, expected):
    text = open(path, errors='replace').read()
    last = -1
    for pattern in ORDER:
        m = re.search(pattern, text[last + 1:])
        check(m is not None, '%s: %s in order' % (path, pattern))
        if m:
            last += 1 + m.start()
    woken = sorted(set(int(i) for i in re.findall(r'Reserve Object Awake : ID = (\d+)', text)))
    beaten = re.findall(r'Beaten Object : ID = (\d+) by P(\d)', text)
    results = re.findall(r'PlayerResult: P(\d) stage (\d): (\d+) shots, (\d+) hits, score (\d+), grade (\d+)', text)
    frames = re.findall(r'replay: the file ends after (\d+) stage frames', text)
    out = {'woken': woken, 'beaten': beaten, 'results': results, 'frames': frames[:1]}
    print('%s: %s' % (path, out))
    check(woken == STAGE_OBJECTS, '%s: every object of the stage woken' % path)
    check(len(beaten) >= 1, '%s: an enemy beaten by the recorded shots' % path)
    check(recorded(path) == expected, "%s: the recording's beaten objects, items, damage and results" % path)
    check([r[:2] for r in results] == [('0', '1'), ('1', '1'), ('0', '2'), ('1', '2')],
          "%s: both players' results of both stages" % path)
    if len(results) == 4:
        check(int(results[0][2]) >= 5 and int(results[1][2]) >= 1, '%s: both players shot' % path)
        check(int(results[0][4]) > 0 and int(results[2][4]) > 0, "%s: player 1's scores" % path)
    return out


def select_menu(path):
    """The menu's white rows of mode names, right of the screen's middle."""
    rows = bmp24.rows(path)
    white = sum(1 for row in rows[96:420] for x in range(320 * 3, min(len(row), 560 * 3), 3)
                if min(row[x], row[x + 1], row[x + 2]) > 200)
    print('%s: %d white pixels in the menu' % (path, white))
    check(white >= 2000, 'the mode-select menu at the end of the file')


def main():
    expected = recorded(sys.argv[4])
    first, second = figures(sys.argv[1], expected), figures(sys.argv[2], expected)
    check(first == second, 'the same figures in both runs')
    select_menu(sys.argv[3])
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
