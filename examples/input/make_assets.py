#!/usr/bin/env python3
"""Draws the input example's pictures into qml/assets: the map, the hero, and the joystick's ring and thumb.
Everything is computed here; run it again after changing it (python3 make_assets.py)."""
import math
import os
import random
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "qml", "assets")


def write_png(name, w, h, pixel):
    rows = []
    for y in range(h):
        row = bytearray(b"\0")
        for x in range(w):
            row.extend(pixel(x + 0.5, y + 0.5))
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(os.path.join(HERE, name), "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def coverage(distance):
    """How much of a pixel lies inside a shape, from the signed distance of its centre to the edge."""
    return max(0.0, min(1.0, 0.5 - distance))


def disc(size, colour, ring=None):
    r = size / 2

    def pixel(x, y):
        d = math.hypot(x - r, y - r)
        alpha = coverage(d - (r - 1))
        if ring is not None:
            alpha *= 1 - coverage(d - (r - 1 - ring)) * 0.7
        return bytes((*colour, int(255 * alpha)))
    return pixel


def terrain():
    random.seed(7)
    lakes = [(random.uniform(60, 580), random.uniform(60, 420), random.uniform(25, 60)) for _ in range(6)]
    trees = [(random.uniform(0, 640), random.uniform(0, 480)) for _ in range(70)]

    def pixel(x, y):
        for lx, ly, lr in lakes:
            if math.hypot(x - lx, y - ly) < lr:
                return bytes((52, 120, 196, 255))
        for tx, ty in trees:
            if math.hypot(x - tx, y - ty) < 6:
                return bytes((34, 96, 42, 255))
        grid = (int(x) % 80 == 0) or (int(y) % 80 == 0)
        shade = 8 if (int(x) // 80 + int(y) // 80) % 2 else 0
        return bytes((110 + shade, 170 + shade, 90, 255)) if not grid else bytes((90, 140, 74, 255))
    return pixel


def hero():
    def pixel(x, y):
        body = coverage(math.hypot(x - 12, y - 12) - 10)
        eye = coverage(math.hypot(x - 12, y - 6) - 3)
        colour = (255, 255, 255) if eye > 0.5 else (230, 80, 60)
        return bytes((*colour, int(255 * body)))
    return pixel


if __name__ == "__main__":
    os.makedirs(HERE, exist_ok=True)
    write_png("map.png", 640, 480, terrain())
    write_png("hero.png", 24, 24, hero())
    write_png("joystick-ring.png", 120, 120, disc(120, (255, 255, 255), ring=10))
    write_png("joystick-thumb.png", 60, 60, disc(60, (240, 240, 255)))
