"""Counts the vehicle stage picture's pixels of the jeep's yellow and its
riders' orange in the left half, of the tank's magenta and its track's cyan
in the right half, where they stand, of the helicopter's green above them,
its mounted gun's red and the missile's blue in the upper half; exits 1
naming what is missing.
  check_vehicles.py PICTURE.bmp"""
import struct
import sys


def pixels(path):
    data = open(path, "rb").read()
    off = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bpp = struct.unpack_from("<H", data, 28)[0]
    if bpp != 24:
        sys.exit("check_vehicles: %d bits a pixel, not 24" % bpp)
    stride = (width * 3 + 3) & ~3
    for row in range(abs(height)):
        y = abs(height) - 1 - row if height > 0 else row   # top row first
        base = off + row * stride
        for x in range(width):
            b, g, r = data[base + 3 * x], data[base + 3 * x + 1], data[base + 3 * x + 2]
            yield x, y, width, r, g, b


def main():
    counts = {"jeep yellow, left": 0, "rider orange, left": 0, "tank magenta, right": 0, "track cyan, right": 0,
              "helicopter green, top": 0, "gun red, top": 0, "missile blue, top": 0}
    for x, y, width, r, g, b in pixels(sys.argv[1]):
        left = x < width // 2
        if r > 150 and g < 60 and b < 60 and y < 240:
            counts["gun red, top"] += 1
        elif b > 150 and r < 60 and g < 120 and y < 240:
            counts["missile blue, top"] += 1
        elif g > 100 and r < 80 and b < 80 and y < 200:
            counts["helicopter green, top"] += 1
        elif r > 200 and 90 < g < 180 and b < 60 and left:
            counts["rider orange, left"] += 1
        elif r > 120 and g > 100 and b < 60 and left:
            counts["jeep yellow, left"] += 1
        elif r > 100 and b > 100 and g < 60 and not left:
            counts["tank magenta, right"] += 1
        elif g > 100 and b > 100 and r < 60 and not left:
            counts["track cyan, right"] += 1
    print("check_vehicles: " + ", ".join("%s %d" % kv for kv in counts.items()))
    # The riders are thin ribbons seen edge-on at most, and the gun is small in the cabin.
    low = [name for name, n in counts.items() if n < (40 if name.startswith(("rider", "gun")) else 300)]
    if low:
        sys.exit("check_vehicles: too few pixels of " + "; ".join(low))


main()
