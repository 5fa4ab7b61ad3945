#!/usr/bin/env python3
"""Compares two of the demo's screenshots (24-bit bottom-up BMPs of one size).

  shots.py A B [--skip-rows FIRST:END] [--box X,Y,W,H]
  shots.py A --colour R,G,B [--box X,Y,W,H]

Prints the number of pixels that differ, counting only the box (default: the
whole picture) and leaving out the rows FIRST to END-1 (rows from the top);
or, with --colour, the number of A's pixels in the box of exactly that colour.
Exits 2 when a file is not such a BMP or the sizes differ.
"""
import argparse
import struct
import sys


def read_bmp(path):
    data = open(path, "rb").read()
    if len(data) < 54 or data[:2] != b"BM":
        raise ValueError(f"{path} is not a BMP")
    offset, = struct.unpack_from("<I", data, 10)
    width, height = struct.unpack_from("<ii", data, 18)
    bits, = struct.unpack_from("<H", data, 28)
    if bits != 24 or width <= 0 or height <= 0:
        raise ValueError(f"{path}: {width}x{height} at {bits} bits, not a bottom-up 24-bit BMP")
    stride = (width * 3 + 3) & ~3
    if len(data) < offset + stride * height:
        raise ValueError(f"{path} is cut short")
    rows = [data[offset + (height - 1 - y) * stride:][:width * 3] for y in range(height)]
    return width, height, rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("a")
    parser.add_argument("b", nargs="?")
    parser.add_argument("--colour")
    parser.add_argument("--skip-rows", default="0:0")
    parser.add_argument("--box")
    args = parser.parse_args()
    if (args.b is None) == (args.colour is None):
        parser.error("give B or --colour")
    try:
        wa, ha, a = read_bmp(args.a)
        if args.colour:
            wb, hb, b = wa, ha, None
        else:
            wb, hb, b = read_bmp(args.b)
    except (OSError, ValueError) as e:
        print(e, file=sys.stderr)
        return 2
    if (wa, ha) != (wb, hb):
        print(f"sizes differ: {wa}x{ha} and {wb}x{hb}", file=sys.stderr)
        return 2
    skip_first, skip_end = (int(n) for n in args.skip_rows.split(":"))
    x0, y0, w, h = (int(n) for n in args.box.split(",")) if args.box else (0, 0, wa, ha)
    if args.colour:
        r, g, bl = (int(n) for n in args.colour.split(","))
        pixel = bytes((bl, g, r))
        print(sum(a[y][x * 3:x * 3 + 3] == pixel
                  for y in range(max(0, y0), min(ha, y0 + h)) for x in range(max(0, x0), min(wa, x0 + w))))
        return 0
    differ = 0
    for y in range(max(0, y0), min(ha, y0 + h)):
        if skip_first <= y < skip_end:
            continue
        for x in range(max(0, x0), min(wa, x0 + w)):
            differ += a[y][x * 3:x * 3 + 3] != b[y][x * 3:x * 3 + 3]
    print(differ)
    return 0


if __name__ == "__main__":
    sys.exit(main())
