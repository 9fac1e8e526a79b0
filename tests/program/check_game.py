#!/usr/bin/env python3
"""check_game.py --seed SRAM [SCORE]: lowers the scores of the ranking record
in a cabinet's SRAM (both copies, their CRC stamped anew) so that a short
game's score takes a row and its player enters a name; with SCORE, every
row's score is SCORE.

check_game.py SRAM OUTDIR: after a whole game on a fresh cabinet, checks
the SRAM's bookkeeping record (a game and a first play for each player, a
continue, player 1's shots and both players' START presses), its ranking
record (the default table with player 1's score in its row, named by the
initials shot at the name entry, graded as the game's log OUTDIR/game-log.txt
says), every object of both stages woken, every kind of the fight beaten, an
item collected and a player damaged, and the screens of the game taken into
OUTDIR for drawn pixels where they belong. Prints the figures; exit status 1
on a miss."""
import os
import re
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
import bmp24  # noqa: E402
import zlib  # noqa: E402

BACKUP_ADR, RANK_ADR, RANK_COPY_ADR = 0xC000, 0xC300, 0xC480
RANK_SIZE, RANK_MAX = 292, 10
# The ranking's default scores, which a good clear of the sample game beats.
DEFAULT_SCORES = [210000 - 15000 * i for i in range(RANK_MAX)]
SEED_SCORES = [1000 - 100 * i for i in range(RANK_MAX)]


def seed(path, scores=SEED_SCORES):
    sram = bytearray(open(path, 'rb').read())
    for adr in (RANK_ADR, RANK_COPY_ADR):
        for i, score in enumerate(scores):
            struct.pack_into('<i', sram, adr + 12 + 28 * i, score)
        # The record's CRC: reflected CRC-32 of all but its first word, no final inversion.
        crc = zlib.crc32(bytes(sram[adr + 4:adr + RANK_SIZE])) ^ 0xFFFFFFFF
        struct.pack_into('<I', sram, adr, crc)
    open(path, 'wb').write(sram)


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
    # A play for each player (player 2 joins with credits of its own) and
    # player 1's continue, which the cabinet books as a game too.
    check(total == 3, 'a game played by each player and a continue')
    check(first == 2, 'a first play by each player')
    check(cont == 1, "player 1's continue")
    check(players[0][0] >= 5, "player 1's shots counted")
    check(players[0][1] >= 1 and players[1][1] >= 1, "both players' START presses counted")


def evaluation(log, pid):
    """A player's stage scores summed and the grade the result evaluation gave."""
    text = open(log, errors='replace').read()
    part = text[text.index('Total Torvo Rate P%d' % pid):]
    part = part[:part.index('Torvo Rate =') + 40]
    score = sum(int(m) for m in re.findall(r'Stage\[\d\] Score = (\d+)', part))
    grade = int(re.search(r'Torvo Rate = (\d+)', part).group(1))
    return score, grade


def ranking(sram, log):
    rows = [struct.unpack_from('<i4iii', sram, RANK_ADR + 12 + 28 * i) for i in range(RANK_MAX)]
    scores = [r[0] for r in rows]
    score, grade = evaluation(log, 0)
    score2, grade2 = evaluation(log, 1)
    place = scores.index(score) if score in scores else -1
    print('ranking scores %s; player 1 scored %d, grade %d, in row %d named %s; player 2 %d, grade %d' %
          (scores, score, grade, place + 1, rows[place][1:4] if place >= 0 else None, score2, grade2))
    check(score >= DEFAULT_SCORES[-1] and score2 > 0, "both players scored, player 1 enough for the table")
    # Both plays' scores in the default table (a new row after an equal one),
    # player 1's with the initials A, C, E shot at the name entry and its
    # evaluation's grade; player 2's row, if it took one, with its grade.
    check(scores == sorted(DEFAULT_SCORES + [score, score2], reverse=True)[:RANK_MAX], "the plays took their rows")
    check(place >= 0 and list(rows[place][1:4]) == [0, 2, 4], "the entered name in player 1's row")
    check(place >= 0 and rows[place][5] == grade, "the evaluation's grade in player 1's row")
    if score2 >= DEFAULT_SCORES[-1]:
        check(any(r[0] == score2 and r[5] == grade2 for r in rows), "the evaluation's grade in player 2's row")
    return place


# The stages' objects by ID: at the first location the figures of the
# first waves, the soldiers and the item box, the jeep, its riders, the tank
# and its track, the ambushes, the boss, his guards and their item box; at
# the second the four waves of the fight; the second stage's (1 to 11, the
# first location's IDs again in a set of their own).
STAGE_OBJECTS = (list(range(1, 19)) + list(range(20, 33)) +
                 [40, 41, 42, 43, 50, 51, 52, 53, 60, 61, 62, 63, 64, 65, 66, 70, 71, 72])
# The kinds the fight wakes, each to be beaten: the riflemen (0, 4), the
# grenadier (3), the item box (200), the rocket soldiers (6, 11), the jeep
# (60) and its rocket rider (26), the tank (58), the helicopter (63) and its
# gun (84), the gunship missile (89), the flame boss (67).
FIGHT_KINDS = {0: 'rifleman', 3: 'grenadier', 4: 'second rifleman', 200: 'item box', 6: 'rocket soldier',
               11: 'second rocket soldier', 60: 'jeep', 26: 'rocket rider', 58: 'tank', 63: 'helicopter',
               84: 'mounted gun', 89: 'missile', 67: 'flame boss'}


def woken(log):
    text = open(log, errors='replace').read()
    ids = sorted(set(int(m) for m in re.findall(r'Reserve Object Awake : ID = (\d+)', text)))
    print('objects woken: %s' % ids)
    check(ids == STAGE_OBJECTS, "every object of the stage woken")


def fight(log):
    """Every kind of the fight beaten, an item collected, a player damaged."""
    text = open(log, errors='replace').read()
    beaten = {int(t): int(i) for i, t in re.findall(r'Object Beaten : ID = (\d+) Type = (\d+)', text)}
    print('beaten: %s' % ', '.join('%s (%d)' % (FIGHT_KINDS.get(t, 'type %d' % t), i) for t, i in sorted(beaten.items())))
    for kind, name in FIGHT_KINDS.items():
        check(kind in beaten, 'the %s beaten' % name)
    items = re.findall(r'Item Collected : ID = \d+ Type = (\d+) Player = (\d)', text)
    damage = re.findall(r'Player (\d) damaged by (\S+) : life (-?\d+)', text)
    print('items collected: %s; damage taken: %s' % (items, damage))
    check(len(items) >= 1, 'an item collected')
    check(len(damage) >= 1, 'a player damaged')


def pixels(name):
    return [bytes(row) for row in bmp24.rows(os.path.join(sys.argv[2], name))]


def count(rows, top, bottom, test):
    return sum(1 for row in rows[top:bottom] for x in range(0, len(row), 3) if test(row[x + 2], row[x + 1], row[x]))


def coloured(r, g, b):
    """A figure's or a vehicle's colour, not grey, not the players' yellow sights."""
    return max(r, g, b) - min(r, g, b) > 90 and max(r, g, b) > 120 and not (r > 200 and g > 200)


def panels(name):
    """White lines of text in both players' result panels (640x480)."""
    rows = pixels(name)
    white = lambda r, g, b: min(r, g, b) > 200     # noqa: E731
    left = count([r[97 * 3:232 * 3] for r in rows], 70, 170, white)
    right = count([r[407 * 3:542 * 3] for r in rows], 70, 170, white)
    print('%s: %d and %d text pixels in the panels' % (name, left, right))
    return left, right


def screens(place):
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
    soldiers = pixels('game-soldiers.bmp')
    red = count(soldiers, 0, 480, lambda r, g, b: r > 150 and g < 60 and b < 60)
    green = count(soldiers, 0, 480, lambda r, g, b: g > 170 and r < 160 and b < 60)
    print('soldiers: %d red and %d green pixels' % (red, green))
    check(red >= 200 and green >= 200, "the soldiers' wave drawn")
    # The game's continue: "CONTINUE?" in white over its count, yellow, in
    # the middle of the screen.
    cont = pixels('game-continue.bmp')
    title = count([r[240 * 3:360 * 3] for r in cont], 215, 240, white)
    counter = count([r[270 * 3:340 * 3] for r in cont], 245, 272, lambda r, g, b: r > 200 and g > 200 and b < 100)
    print('continue: %d title pixels, %d count pixels' % (title, counter))
    check(title >= 150 and counter >= 20, "the game's continue and its count")
    # The fight's first wave above the gauges: the soldiers' uniforms (red,
    # teal, green) and the item box against the grey sky, the brown blocks
    # and the ground.
    bright = count(pixels('game-fight.bmp'), 0, 300, coloured)
    print('fight: %d pixels of the kinds\' colours' % bright)
    check(bright >= 1000, "the fight's enemies drawn")
    left, right = panels('game-stage-result.bmp')
    check(left >= 300 and right >= 300, "both players' stage results")
    # The second stage: its yard under the camera, its first riflemen on it.
    stage2 = pixels('game-stage2.bmp')
    ground = count(stage2, 300, 480, lit)
    bright = count(stage2, 0, 300, coloured)
    print('second stage: %d lit pixels in the lower rows, %d pixels of the kinds\' colours' % (ground, bright))
    check(ground >= 0.8 * 180 * 640 and bright >= 500, 'the second stage drawn, its soldiers on it')
    left, right = panels('game-result.bmp')
    check(left >= 300 and right >= 300, "both players' total results")
    entry = pixels('game-entry.bmp')
    title = count(entry, 115, 140, white)
    letters = count([r[120 * 3:200 * 3] for r in entry], 245, 275, lambda r, g, b: g > 200 and r < 120 and b < 120)
    print('name entry: %d title pixels, %d pixels of the letters entered' % (title, letters))
    check(title >= 60, 'the name entry\'s title')
    check(20 <= letters <= 400, "player 1's two letters entered")
    rank = pixels('game-ranking.bmp')
    n = count(rank, 60, 420, white)
    print('ranking: %d text pixels' % n)
    check(n >= 1000, "the ranking's rows of text")
    # The row the play took, marked green: the layout's rows lie 52 apart
    # from 88, at 0.47 of their size from row 63 at 640x480.
    top = int(63 + 0.47 * (88 + 52 * max(place, 0)))
    mark = count([r[170 * 3:470 * 3] for r in rank], top, top + 21,
                 lambda r, g, b: g > 80 and g > 1.5 * r and g > 1.5 * b)
    print('ranking: %d pixels of the new row\'s mark in rows %d to %d' % (mark, top, top + 20))
    check(place >= 0 and mark >= 3000, "player 1's new row marked")


def main():
    if sys.argv[1] == '--seed':
        seed(sys.argv[2], *([[int(sys.argv[3])] * RANK_MAX] if len(sys.argv) > 3 else []))
        return
    sram = open(sys.argv[1], 'rb').read()
    bookkeeping(sram)
    place = ranking(sram, os.path.join(sys.argv[2], 'game-log.txt'))
    woken(os.path.join(sys.argv[2], 'game-log.txt'))
    fight(os.path.join(sys.argv[2], 'game-log.txt'))
    screens(place)
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
