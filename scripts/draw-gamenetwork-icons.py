#!/usr/bin/env python3
"""Draws the icons of the ready-made game network views (32 x 32 PNG, a normal and a hover variant each) into
src/qml/Kelvo/gamenetwork/gnView/icons, named kelvo-gn-<icon>[_hover].png (the engine finds packaged images
by file name, so the names must not meet a game's own). Plain Python: shapes are filled per pixel with 4x4 supersampling."""
import math
import os
import struct
import zlib

SIZE = 32
SAMPLES = 4
NORMAL = (0x55, 0x55, 0x55)
HOVER = (0xf5, 0x7c, 0x00)
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "qml", "Kelvo", "gamenetwork", "gnView", "icons")


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, width):
    return lambda x, y: (r - width) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def star(cx, cy, outer, inner, points=5):
    corners = []
    for i in range(points * 2):
        radius = outer if i % 2 == 0 else inner
        angle = -math.pi / 2 + i * math.pi / points
        corners.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    return polygon(corners)


def polygon(corners):
    def inside(x, y):
        hit = False
        j = len(corners) - 1
        for i, (xi, yi) in enumerate(corners):
            xj, yj = corners[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def union(*shapes):
    return lambda x, y: any(shape(x, y) for shape in shapes)


def minus(shape, hole):
    return lambda x, y: shape(x, y) and not hole(x, y)


ICONS = {
    # three bars of a podium
    "leaderboard": union(rect(4, 16, 11, 28), rect(12.5, 6, 19.5, 28), rect(21, 12, 28, 28)),
    # a medal: ribbon and star
    "achievement": union(polygon([(10, 2), (15, 2), (18, 12), (13, 12)]), polygon([(17, 2), (22, 2), (19, 12), (14, 12)]),
                         minus(circle(16, 20, 10), star(16, 20, 7, 3)), ),
    # three dots
    "more": union(circle(6, 16, 3.2), circle(16, 16, 3.2), circle(26, 16, 3.2)),
    # a loop: all time
    "alltime": union(ring(10, 16, 7, 2.6), ring(22, 16, 7, 2.6)),
    # a calendar page with seven days
    "week": union(minus(rect(4, 6, 28, 28), rect(6.5, 12, 25.5, 25.5)), rect(9, 3, 11, 8), rect(21, 3, 23, 8),
                  *[rect(8 + 4.2 * d, 17, 10.5 + 4.2 * d, 19.5) for d in range(4)],
                  *[rect(8 + 4.2 * d, 21.5, 10.5 + 4.2 * d, 24) for d in range(3)]),
    # a sun: today
    "today": union(circle(16, 16, 6), *[rect(15, 1, 17, 7), rect(15, 25, 17, 31), rect(1, 15, 7, 17), rect(25, 15, 31, 17)]),
    # head and shoulders
    "profile": union(circle(16, 10, 6), minus(circle(16, 32, 13), rect(0, 30, 32, 32))),
    # an "i" in a ring
    "about": union(ring(16, 16, 14, 2.8), circle(16, 9.5, 2.2), rect(14.4, 13.5, 17.6, 24)),
    # an arrow to the left: back
    "back": union(polygon([(4, 16), (14, 6), (14, 12), (28, 12), (28, 20), (14, 20), (14, 26)])),
}


def coverage(shape, px, py):
    hits = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            if shape(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES):
                hits += 1
    return hits / (SAMPLES * SAMPLES)


def png(pixels):
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def draw(shape, colour):
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            alpha = round(255 * coverage(shape, px, py))
            row += [colour[0], colour[1], colour[2], alpha]
        rows.append(row)
    return png(rows)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, shape in ICONS.items():
        for suffix, colour in (("", NORMAL), ("_hover", HOVER)):
            with open(os.path.join(OUT, "kelvo-gn-" + name + suffix + ".png"), "wb") as out:
                out.write(draw(shape, colour))


if __name__ == "__main__":
    main()
