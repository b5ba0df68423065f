#!/usr/bin/env python3
"""Draws the phone intro's calibration picture: the two lens centres of a viewer, the
divider between the eye halves and a frame to line the phone up with. Writes an RGBA PNG.

The intro draws the picture turned a quarter anticlockwise over a landscape screen, so the
design (WIDTH x HEIGHT, landscape) is stored turned a quarter clockwise (HEIGHT x WIDTH).

usage: make_calibration.py OUT.png [WIDTH HEIGHT]
"""
import struct
import sys
import zlib


def draw(width, height):
    bg = (18, 24, 44, 255)
    line = (235, 235, 235, 255)
    accent = (255, 196, 40, 255)
    px = [[bg] * width for _ in range(height)]

    def put(x, y, c):
        if 0 <= x < width and 0 <= y < height:
            px[y][x] = c

    def rect(x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(height, y1)):
            for x in range(max(0, x0), min(width, x1)):
                px[y][x] = c

    t = max(2, height // 96)  # stroke width
    # Frame and divider.
    rect(0, 0, width, t, line)
    rect(0, height - t, width, height, line)
    rect(0, 0, t, height, line)
    rect(width - t, 0, width, height, line)
    rect(width // 2 - t // 2, 0, width // 2 + (t + 1) // 2, height, accent)
    # Lens centres: rings with cross-hairs at the middle of each half.
    r = height // 4
    for cx in (width // 4, 3 * width // 4):
        cy = height // 2
        for y in range(cy - r - t, cy + r + t + 1):
            for x in range(cx - r - t, cx + r + t + 1):
                d2 = (x - cx) ** 2 + (y - cy) ** 2
                if (r - t) ** 2 <= d2 <= r ** 2:
                    put(x, y, line)
        rect(cx - r // 2, cy - t // 2, cx + r // 2 + 1, cy + (t + 1) // 2, accent)
        rect(cx - t // 2, cy - r // 2, cx + (t + 1) // 2, cy + r // 2 + 1, accent)
    # Arrows at the bottom showing where the phone slides in.
    for i in range(r // 2):
        rect(width // 2 - i, height - t - r // 2 + i, width // 2 + i + 1,
             height - t - r // 2 + i + 1, accent)
    return px


def turn_clockwise(px):
    height = len(px)
    width = len(px[0])
    return [[px[height - 1 - x][y] for x in range(height)] for y in range(width)]


def png(px):
    height = len(px)
    width = len(px[0])
    raw = b"".join(b"\x00" + b"".join(struct.pack("4B", *p) for p in row) for row in px)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main(argv):
    if len(argv) not in (2, 4):
        sys.stderr.write(__doc__)
        return 2
    width, height = (int(argv[2]), int(argv[3])) if len(argv) == 4 else (512, 288)
    if not (16 <= width <= 4096 and 16 <= height <= 4096):
        sys.stderr.write("size must be 16..4096 pixels a side\n")
        return 2
    with open(argv[1], "wb") as f:
        f.write(png(turn_clockwise(draw(width, height))))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
