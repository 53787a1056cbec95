#!/usr/bin/env python3
"""Draws the gallery's thumbnail pictures (a gem, a coin, a heart) at -sd, -hd and -hd2."""
import math
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "qml", "assets")
SIZE = 48


def write_png(path, w, h, rows):
    raw = b"".join(b"\0" + bytes(row) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def gem(u, v):
    return abs(u) + abs(v) * 1.3 < 0.8 and (80, 200, 255, 255)


def coin(u, v):
    d = math.hypot(u, v)
    return d < 0.8 and ((255, 200, 40, 255) if d < 0.62 else (220, 150, 20, 255))


def heart(u, v):
    x, y = u * 1.2, -v * 1.2 + 0.25
    return (x * x + y * y - 0.5) ** 3 - x * x * y ** 3 < 0 and (240, 60, 80, 255)


def picture(shape, k):
    n = SIZE * k
    rows = []
    for py in range(n):
        row = bytearray()
        for px in range(n):
            colour = shape((px + 0.5) / n * 2 - 1, (py + 0.5) / n * 2 - 1)
            row += bytes(colour) if colour else bytes(4)
        rows.append(row)
    return n, rows


def main():
    os.makedirs(HERE, exist_ok=True)
    for name, shape in (("gem", gem), ("coin", coin), ("heart", heart)):
        for suffix, k in (("-sd", 1), ("-hd", 2), ("-hd2", 4)):
            n, rows = picture(shape, k)
            write_png(os.path.join(HERE, "%s%s.png" % (name, suffix)), n, n, rows)


if __name__ == "__main__":
    main()
