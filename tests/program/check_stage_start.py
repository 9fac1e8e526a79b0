#!/usr/bin/env python3
"""check_stage_start.py DIR FIRST LAST: the game frames FIRST..LAST the
program wrote into DIR (gameNNNNNN.bmp) around the play stage's start, and
DIR/stage-start-log.txt. Every frame before the one the log names as the
stage's first drawn frame is black; that frame and the next five show the
stage dimly and grow brighter (the fade lifts), none brighter than the one
after it; each frame is a 24-bit picture of the window's size."""
import re
import struct
import sys


def pixels(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"BM" or struct.unpack_from("<H", data, 28)[0] != 24:
        raise SystemExit(f"{path}: not a 24-bit picture")
    width, height = struct.unpack_from("<ii", data, 18)
    return width, height, data[struct.unpack_from("<I", data, 10)[0]:]


def main():
    folder, first, last = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    log = open(f"{folder}/stage-start-log.txt", errors="replace").read()
    found = re.search(r"game frame (\d+): the stage's first drawn frame", log)
    if not found:
        raise SystemExit("the log names no first drawn frame of the stage")
    drawn = int(found.group(1))
    if not first + 5 <= drawn <= last - 6:
        raise SystemExit(f"the first drawn frame {drawn} lies outside the frames taken ({first}-{last})")
    failed = []
    sums = {}
    for n in range(first, drawn + 6):
        width, height, px = pixels(f"{folder}/game{n:06d}.bmp")
        if (width, height) != (640, 480):
            failed.append(f"frame {n}: {width}x{height}")
        sums[n] = sum(px)
        if n < drawn and max(px) != 0:
            failed.append(f"frame {n}, before the first drawn frame {drawn}, is not black")
    for n in range(drawn, drawn + 6):
        if sums[n] == 0:
            failed.append(f"frame {n} (first drawn {drawn}) is black")
        elif n > drawn and sums[n] < sums[n - 1]:
            failed.append(f"frame {n} is darker than frame {n - 1}")
    for line in failed:
        print(line)
    print(f"first drawn frame {drawn}; brightness from it: {[sums[n] for n in range(drawn, drawn + 6)]}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
