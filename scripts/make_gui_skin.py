#!/usr/bin/env python3
"""Draws the pictures of the default GUI skin (Kelvo.gui.skins) at -sd, -hd (twice) and -hd2 (four times the
logical size): rounded, softly shaded shapes in the colours of a modern game menu. Run it again after
changing a shape; the pictures land in src/qml/Kelvo/gui/skins/images/."""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "qml", "Kelvo", "gui", "skins", "images")
RESOLUTIONS = [("-sd", 1), ("-hd", 2), ("-hd2", 4)]
SAMPLES = 3


def write_png(path, w, h, pixels):
    raw = b"".join(b"\0" + bytes(pixels[y * w * 4:(y + 1) * w * 4]) for y in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def rounded_box_distance(x, y, w, h, r):
    """Signed distance from (x, y) to a rounded rectangle (0, 0)-(w, h) with corner radius r."""
    qx = abs(x - w / 2) - (w / 2 - r)
    qy = abs(y - h / 2) - (h / 2 - r)
    outside = math.hypot(max(qx, 0), max(qy, 0))
    return outside + min(max(qx, qy), 0) - r


def draw(w, h, k, shade):
    """shade(x, y) in logical units gives (r, g, b, a) or None; edges are smoothed by supersampling."""
    W, H = w * k, h * k
    pixels = bytearray(W * H * 4)
    for py in range(H):
        for px in range(W):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    colour = shade((px + (sx + 0.5) / SAMPLES) / k, (py + (sy + 0.5) / SAMPLES) / k)
                    if colour:
                        a = colour[3] / 255.0
                        acc[0] += colour[0] * a
                        acc[1] += colour[1] * a
                        acc[2] += colour[2] * a
                        acc[3] += a
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            i = (py * W + px) * 4
            if alpha > 0:
                pixels[i:i + 4] = bytes([int(acc[0] / acc[3]), int(acc[1] / acc[3]), int(acc[2] / acc[3]),
                                         int(round(alpha * 255))])
    return W, H, pixels


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(len(a)))


def panel(w, h, r, top, bottom, rim, rim_width=1.5):
    def shade(x, y):
        d = rounded_box_distance(x, y, w, h, r)
        if d > 0:
            return None
        body = mix(top, bottom, y / h)
        if d > -rim_width:
            return rim
        return body
    return shade


def disc(size, inner, outer, rim):
    c = size / 2

    def shade(x, y):
        d = math.hypot(x - c, y - c)
        if d > c:
            return None
        if d > c - 1.5:
            return rim
        return mix(inner, outer, d / c)
    return shade


def arrow(size, colour, background):
    base = disc(size, background, mix(background, (0, 0, 0, 255), 0.3), (255, 255, 255, 200))

    def shade(x, y):
        b = base(x, y)
        if not b:
            return None
        u, v = x / size, y / size
        if 0.38 < u < 0.66 and abs(v - 0.5) < (0.66 - u) * 0.9:
            return colour
        return b
    return shade


PICTURES = {
    # name: (logical width, height, shade)
    "button": (120, 40, panel(120, 40, 10, (64, 196, 214, 255), (24, 122, 168, 255), (200, 245, 255, 255))),
    "switch_on": (64, 32, panel(64, 32, 16, (96, 214, 120, 255), (40, 150, 80, 255), (210, 255, 220, 255))),
    "switch_off": (64, 32, panel(64, 32, 16, (96, 104, 124, 255), (60, 66, 84, 255), (170, 180, 200, 255))),
    "switch_thumb": (32, 32, disc(32, (255, 255, 255, 255), (205, 215, 230, 255), (120, 130, 150, 255))),
    "slider_groove": (200, 10, panel(200, 10, 5, (36, 42, 58, 255), (60, 68, 90, 255), (110, 120, 150, 255))),
    "slider_handle": (26, 26, disc(26, (255, 214, 90, 255), (240, 150, 30, 255), (255, 245, 210, 255))),
    "window": (160, 120, panel(160, 120, 14, (40, 48, 72, 235), (24, 28, 44, 235), (120, 140, 200, 255), 2)),
    "dialog": (200, 55, panel(200, 55, 10, (30, 36, 56, 240), (18, 22, 36, 240), (240, 190, 80, 255), 2)),
    "dialog_button": (32, 32, arrow(32, (30, 30, 40, 255), (255, 200, 70, 255))),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, (w, h, shade) in PICTURES.items():
        for suffix, k in RESOLUTIONS:
            W, H, pixels = draw(w, h, k, shade)
            write_png(os.path.join(OUT, "%s%s.png" % (name, suffix)), W, H, pixels)


if __name__ == "__main__":
    main()
