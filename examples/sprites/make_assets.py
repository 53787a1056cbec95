#!/usr/bin/env python3
"""Draws the example's pictures: a walking hero packed into a JSON sheet (trimmed frames, every
second one stored turned a quarter clockwise) and a bouncing slime as a strip of equal frames."""
import json
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "qml", "assets")
FRAME = 32


def blank(w, h):
    return [[(0, 0, 0, 0)] * w for _ in range(h)]


def rect(img, x0, y0, w, h, colour):
    for y in range(max(0, y0), min(len(img), y0 + h)):
        for x in range(max(0, x0), min(len(img[0]), x0 + w)):
            img[y][x] = colour


def hero(step):
    img = blank(FRAME, FRAME)
    skin, shirt, trousers, hair = (250, 205, 160, 255), (220, 60, 60, 255), (50, 70, 160, 255), (90, 50, 20, 255)
    rect(img, 12, 3, 8, 7, skin)
    rect(img, 12, 2, 8, 2, hair)
    rect(img, 10, 10, 12, 10, shirt)
    swing = [0, 2, 0, -2][step]
    rect(img, 7, 11 + swing, 3, 8, skin)
    rect(img, 22, 11 - swing, 3, 8, skin)
    stride = [1, 3, 1, -1][step]
    rect(img, 12 - stride, 20, 4, 10, trousers)
    rect(img, 16 + stride, 20, 4, 10, trousers)
    return img


def slime(step):
    img = blank(FRAME, FRAME)
    squash = [0, 3, 6, 3][step]
    green, eye = (80, 200, 90, 255), (20, 30, 20, 255)
    rect(img, 4 - squash // 2, 12 + squash, 24 + squash, 18 - squash, green)
    rect(img, 10, 16 + squash, 3, 3, eye)
    rect(img, 19, 16 + squash, 3, 3, eye)
    return img


def bounding_box(img):
    xs = [x for row in img for x, p in enumerate(row) if p[3]]
    ys = [y for y, row in enumerate(img) for p in row if p[3]]
    return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1


def crop(img, x, y, w, h):
    return [row[x:x + w] for row in img[y:y + h]]


def turned_clockwise(img):
    h, w = len(img), len(img[0])
    return [[img[h - 1 - x][y] for x in range(h)] for y in range(w)]


def paste(dst, src, x0, y0):
    for y, row in enumerate(src):
        for x, p in enumerate(row):
            dst[y0 + y][x0 + x] = p


def write_png(path, img):
    h, w = len(img), len(img[0])
    raw = b"".join(b"\0" + b"".join(struct.pack("4B", *p) for p in row) for row in img)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    os.makedirs(HERE, exist_ok=True)
    sheet = blank(128, 32)
    frames, cursor = {}, 0
    for step in range(4):
        picture = hero(step)
        x, y, w, h = bounding_box(picture)
        stored = crop(picture, x, y, w, h)
        rotated = step % 2 == 1
        if rotated:
            stored = turned_clockwise(stored)
        paste(sheet, stored, cursor, 0)
        frames["hero_walk_%d.png" % step] = {
            "frame": {"x": cursor, "y": 0, "w": w, "h": h},
            "rotated": rotated,
            "trimmed": True,
            "spriteSourceSize": {"x": x, "y": y, "w": w, "h": h},
            "sourceSize": {"w": FRAME, "h": FRAME},
        }
        cursor += len(stored[0]) + 1
    write_png(os.path.join(HERE, "hero.png"), sheet)
    with open(os.path.join(HERE, "hero.json"), "w") as out:
        json.dump({"frames": frames, "meta": {"image": "hero.png", "format": "RGBA8888", "size": {"w": 128, "h": 32}}},
                  out, indent=2)
    strip = blank(FRAME * 4, FRAME)
    for step in range(4):
        paste(strip, slime(step), step * FRAME, 0)
    write_png(os.path.join(HERE, "slime.png"), strip)


if __name__ == "__main__":
    main()
