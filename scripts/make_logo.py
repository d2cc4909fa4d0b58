#!/usr/bin/env python3
"""Draws the about box logo: a 200 x 200 RGB (24-bit) PNG, no extra modules.

Usage: scripts/make_logo.py OUTPUT.png
"""
import math
import struct
import sys
import zlib

SIZE = 200
SUB = 3  # samples per pixel in each direction


def rounded_box(x, y, left, top, right, bottom, radius):
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def sample(x, y):
    white = (255, 255, 255)
    if not rounded_box(x, y, 10, 10, 190, 190, 30):
        return white
    # Deep blue, darker toward the bottom, with a faint grid of byte cells.
    t = (y - 10) / 180.0
    colour = (int(43 - 21 * t), int(76 - 34 * t), int(155 - 63 * t))
    if (int(x) - 10) % 20 == 0 or (int(y) - 10) % 20 == 0:
        colour = tuple(min(255, c + 22) for c in colour)
    # A white V.
    if min(segment_distance(x, y, 52, 50, 100, 150),
           segment_distance(x, y, 148, 50, 100, 150)) <= 12:
        return white
    # An orange pennant on a short mast at the V's right arm.
    if 150 <= x <= 153 and 28 <= y <= 56:
        return white
    if 153 <= x <= 178 and abs(y - 36) <= (178 - x) * 8 / 25:
        return (245, 140, 30)
    return colour


def render():
    rows = []
    for py in range(SIZE):
        row = bytearray([0])  # filter: none
        for px in range(SIZE):
            acc = [0, 0, 0]
            for sy in range(SUB):
                for sx in range(SUB):
                    c = sample(px + (sx + 0.5) / SUB, py + (sy + 0.5) / SUB)
                    for i in range(3):
                        acc[i] += c[i]
            row += bytes(round(a / (SUB * SUB)) for a in acc)
        rows.append(bytes(row))
    return b"".join(rows)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)  # 8 bits, RGB
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
           + chunk(b"IDAT", zlib.compress(render(), 9)) + chunk(b"IEND", b""))
    with open(sys.argv[1], "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main()
