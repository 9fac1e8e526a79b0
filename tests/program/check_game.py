#!/usr/bin/env python3
"""check_game.py SRAM OUTDIR: after a whole game on a fresh cabinet, checks
the SRAM's bookkeeping record (one game, one first play, player 1's shots and
both players' START presses), its ranking record (ten rows, best first, with
names), and the screens of the game taken into OUTDIR for drawn pixels where
they belong. Prints the figures; exit status 1 on a miss."""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
import bmp24  # noqa: E402

BACKUP_ADR, RANK_ADR = 0xC000, 0xC300
RANK_MAX = 10
failed = []


def check(ok, what):
    if not ok:
        failed.append(what)
        print('wrong: ' + what)


def bookkeeping(sram):
    total, = struct.unpack_from('<I', sram, BACKUP_ADR + 20)
    first, first_cont, cont = struct.unpack_from('<III', sram, BACKUP_ADR + 32)
    players = []
    for pid in range(2):
        trig, press, sub, start = struct.unpack_from('<IQII', sram, BACKUP_ADR + 152 + 20 * pid)
        players.append((trig, start))
    print('games %d, first plays %d, continues %d; triggers %s, START presses %s' %
          (total, first, cont, [p[0] for p in players], [p[1] for p in players]))
    check(total == 1, 'one game played')
    check(first == 1, 'one first play')
    check(players[0][0] >= 5, "player 1's shots counted")
    check(players[0][1] >= 1 and players[1][1] >= 1, "both players' START presses counted")


def ranking(sram):
    rows = [struct.unpack_from('<i4iii', sram, RANK_ADR + 12 + 28 * i) for i in range(RANK_MAX)]
    scores = [r[0] for r in rows]
    print('ranking scores %s' % scores)
    check(all(a >= b for a, b in zip(scores, scores[1:])), 'the ranking best first')
    check(all(r[1] or r[2] or r[3] for r in rows), 'every ranking row named')
    # The play's score stays below the table's last row: the cabinet's
    # default table is kept whole.
    check(scores == [210000 - 15000 * i for i in range(RANK_MAX)], 'the default ranking kept')


def pixels(name):
    return [bytes(row) for row in bmp24.rows(os.path.join(sys.argv[2], name))]


def count(rows, top, bottom, test):
    return sum(1 for row in rows[top:bottom] for x in range(0, len(row), 3) if test(row[x + 2], row[x + 1], row[x]))


def screens():
    lit = lambda r, g, b: max(r, g, b) > 16        # noqa: E731
    white = lambda r, g, b: min(r, g, b) > 200     # noqa: E731
    attract = pixels('game-attract.bmp')
    n = count(attract, 0, 480, white)
    print('attract: %d white pixels' % n)
    check(n >= 640 * 480 // 2, 'the attract logo layout on its white backdrop')
    play = pixels('game-play.bmp')
    ground = count(play, 300, 480, lit)
    ammo = count(play, 380, 440, lambda r, g, b: r > 200 and g > 180 and b < 80)
    print('play: %d lit pixels in the lower rows, %d ammunition pixels' % (ground, ammo))
    check(ground >= 0.8 * 180 * 640, 'the stage drawn in play')
    check(ammo >= 100, "player 1's ammunition gauge in play")
    # Both players' total result panels: white lines of text in each.
    result = pixels('game-result.bmp')
    left = count([r[97 * 3:232 * 3] for r in result], 70, 170, white)
    right = count([r[407 * 3:542 * 3] for r in result], 70, 170, white)
    print('result: %d and %d text pixels in the panels' % (left, right))
    check(left >= 300 and right >= 300, "both players' total results")
    rank = pixels('game-ranking.bmp')
    n = count(rank, 60, 420, white)
    print('ranking: %d text pixels' % n)
    check(n >= 1500, "the ranking's rows of text")


def main():
    sram = open(sys.argv[1], 'rb').read()
    bookkeeping(sram)
    ranking(sram)
    screens()
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
