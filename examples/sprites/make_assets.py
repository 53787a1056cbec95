#!/usr/bin/env python3
"""Draws the example's pictures, each at three resolutions: -sd (the logical size), -hd (twice) and -hd2 (four
times), so that the game picks the one of the screen's content scale. A walking hero packed into a JSON sheet
(trimmed frames, every second one stored turned a quarter clockwise), a bouncing slime as a strip of equal
frames, a sun, and two endless background layers (far mountains, near hills)."""
import json
import math
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "qml", "assets")
FRAME = 32
RESOLUTIONS = [("-sd", 1), ("-hd", 2), ("-hd2", 4)]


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


def sun(k):
    size = 48 * k
    img = blank(size, size)
    c = size / 2
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - c, y + 0.5 - c) / k
            if d < 14:
                img[y][x] = (255, 220, 80, 255)
            elif d < 22 and int(math.degrees(math.atan2(y - c, x - c)) // 15) % 2 == 0:
                img[y][x] = (255, 180, 60, 255)
    return img


def ridge(k, width, height, colour, peaks, seed):
    """A layer of hills whose outline repeats across its width, so copies side by side join seamlessly."""
    w, h = width * k, height * k
    img = blank(w, h)
    for x in range(w):
        t = x / w * 2 * math.pi
        top = height * (0.45 + 0.25 * math.sin(peaks * t + seed) + 0.1 * math.sin(3 * peaks * t + 2 * seed))
        for y in range(int(top * k), h):
            shade = 1 - 0.25 * (y / h)
            img[y][x] = (int(colour[0] * shade), int(colour[1] * shade), int(colour[2] * shade), 255)
    return img


def scaled(img, k):
    return [[p for p in row for _ in range(k)] for row in img for _ in range(k)]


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


def hero_sheet(suffix, k):
    sheet = blank(128 * k, 32 * k)
    frames, cursor = {}, 0
    for step in range(4):
        picture = scaled(hero(step), k)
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
            "sourceSize": {"w": FRAME * k, "h": FRAME * k},
        }
        cursor += len(stored[0]) + k
    write_png(os.path.join(HERE, "hero%s.png" % suffix), sheet)
    with open(os.path.join(HERE, "hero%s.json" % suffix), "w") as out:
        json.dump({"frames": frames,
                   "meta": {"image": "hero%s.png" % suffix, "format": "RGBA8888", "size": {"w": 128 * k, "h": 32 * k}}},
                  out, indent=2)


def main():
    os.makedirs(HERE, exist_ok=True)
    for suffix, k in RESOLUTIONS:
        hero_sheet(suffix, k)
        strip = blank(FRAME * 4, FRAME)
        for step in range(4):
            paste(strip, slime(step), step * FRAME, 0)
        write_png(os.path.join(HERE, "slime%s.png" % suffix), scaled(strip, k))
        write_png(os.path.join(HERE, "sun%s.png" % suffix), sun(k))
        write_png(os.path.join(HERE, "mountains%s.png" % suffix), ridge(k, 480, 190, (110, 120, 170), 3, 0.5))
        write_png(os.path.join(HERE, "hills%s.png" % suffix), ridge(k, 480, 90, (70, 150, 80), 2, 1.3))


if __name__ == "__main__":
    main()
