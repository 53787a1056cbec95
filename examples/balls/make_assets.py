#!/usr/bin/env python3
"""Draws and synthesises the balls game's assets into qml/assets: the sky, a cloud and the ground, balls in four
colours, the throw button, the crate, the music switch, a bounce sound and a short music loop.

Pictures are drawn at twice the game's logical size, so they stay sharp in a 960x640 window. Everything is
computed here; run it again after changing it (python3 make_assets.py)."""
import math
import os
import random
import struct
import wave
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "qml", "assets")
SCALE = 2


# --- pictures: lists of rows of (r, g, b, a) tuples, components 0..255 ---

def canvas(w, h, colour=(0, 0, 0, 0)):
    return [[colour] * w for _ in range(h)]


def clamp(value, low=0.0, high=1.0):
    return max(low, min(high, value))


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def blend(img, x, y, colour, coverage):
    """Paints `colour` (r, g, b, a) over the pixel with `coverage` 0..1 (source-over)."""
    if coverage <= 0 or not (0 <= y < len(img) and 0 <= x < len(img[0])):
        return
    sa = colour[3] / 255.0 * coverage
    dr, dg, db, da = img[y][x]
    da /= 255.0
    oa = sa + da * (1 - sa)
    if oa <= 0:
        return
    out = [(c * sa + d * da * (1 - sa)) / oa for c, d in zip(colour[:3], (dr, dg, db))]
    img[y][x] = (int(round(out[0])), int(round(out[1])), int(round(out[2])), int(round(oa * 255)))


def fill_shape(img, box, distance, colour_at):
    """Fills where the signed distance (pixels, negative inside) is below zero, anti-aliased over one pixel."""
    x0, y0, x1, y1 = (int(v) for v in box)
    for y in range(max(0, y0), min(len(img), y1 + 1)):
        for x in range(max(0, x0), min(len(img[0]), x1 + 1)):
            px, py = x + 0.5, y + 0.5
            coverage = clamp(0.5 - distance(px, py))
            if coverage > 0:
                blend(img, x, y, colour_at(px, py), coverage)


def circle(cx, cy, r):
    return (cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1), lambda x, y: math.hypot(x - cx, y - cy) - r


def rounded_rect(x0, y0, x1, y1, radius):
    def distance(x, y):
        qx = max(x0 + radius - x, x - (x1 - radius), 0)
        qy = max(y0 + radius - y, y - (y1 - radius), 0)
        if qx > 0 or qy > 0:
            return math.hypot(qx, qy) - radius
        return max(x0 - x, x - x1, y0 - y, y - y1)
    return (x0 - 1, y0 - 1, x1 + 1, y1 + 1), distance


def polygon(points):
    """Convex polygon, points in clockwise order on screen (y down)."""
    xs, ys = [p[0] for p in points], [p[1] for p in points]

    def distance(x, y):
        worst = -1e9
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            ex, ey = bx - ax, by - ay
            length = math.hypot(ex, ey)
            worst = max(worst, ((x - ax) * ey - (y - ay) * ex) / length)
        return worst
    return (min(xs) - 1, min(ys) - 1, max(xs) + 1, max(ys) + 1), distance


def solid(colour):
    return lambda x, y: colour


def write_png(name, img):
    h, w = len(img), len(img[0])
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in img)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(os.path.join(HERE, name), "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def sky():
    w, h = 480 * SCALE, 320 * SCALE
    top, horizon = (58, 123, 213, 255), (190, 228, 250, 255)
    img = [[tuple(int(c) for c in mix(top, horizon, clamp(y / (h * 0.8))))] * w for y in range(h)]
    # The sun with a soft glow.
    sx, sy = 400 * SCALE, 62 * SCALE
    for y in range(sy - 90, sy + 90):
        for x in range(sx - 90, sx + 90):
            d = math.hypot(x + 0.5 - sx, y + 0.5 - sy)
            blend(img, x, y, (255, 244, 200, 255), clamp(1 - d / 88) ** 2 * 0.6)
    fill_shape(img, *circle(sx, sy, 34), solid((255, 236, 150, 255)))
    # Two rows of hills, the far one paler.
    for colour, base, amplitude, waves, phase in (((146, 196, 140, 255), 250, 26, 2.3, 0.4),
                                                  ((98, 170, 92, 255), 272, 18, 3.1, 1.9)):
        for x in range(w):
            top_y = (base + amplitude * math.sin(x / w * waves * math.pi * 2 + phase)) * SCALE
            for y in range(int(top_y), h):
                blend(img, x, y, colour, clamp(y + 1 - top_y))
    return img


def cloud():
    """One cloud, a cluster of circles with a flat bottom, 80x40 logical pixels; the game drifts it over the sky."""
    w, h = 80 * SCALE, 40 * SCALE
    img = canvas(w, h)
    cx, cy = w / 2, 22 * SCALE
    for dx, dy, r in ((-34, 6, 20), (-10, -8, 28), (20, -2, 24), (44, 8, 16), (0, 10, 22)):
        box, distance = circle(cx + dx * SCALE / 2, cy + dy * SCALE / 2, r * SCALE / 2)
        fill_shape(img, box, distance, lambda x, y: mix((255, 255, 255, 235), (226, 236, 248, 235),
                                                        clamp((y - cy) / (20 * SCALE))))
    return img


def ground():
    w, h = 480 * SCALE, 32 * SCALE
    rng = random.Random(7)
    img = canvas(w, h)
    for y in range(h):
        for x in range(w):
            if y < 10 * SCALE:
                shade = 0.92 + 0.08 * math.sin(x * 0.9) * math.sin(y * 1.7)
                img[y][x] = tuple(int(c * shade) for c in (92, 178, 64)) + (255,)
            else:
                stripe = 0.9 + 0.1 * math.sin((y + 3 * math.sin(x / 23.0)) / 3.0)
                img[y][x] = tuple(int(c * stripe) for c in (146, 98, 60)) + (255,)
    # Grass blades over the edge and pebbles in the earth.
    for x in range(0, w, 3):
        blade = rng.randint(3, 7)
        for y in range(10 * SCALE, 10 * SCALE + blade):
            blend(img, x, y, (70, 150, 50, 255), 1)
    for _ in range(140):
        px, py, r = rng.uniform(0, w), rng.uniform(13 * SCALE, h - 3), rng.uniform(1.5, 4.5)
        fill_shape(img, *circle(px, py, r), solid((112, 74, 48, 255)))
    for x in range(w):
        blend(img, x, 0, (190, 235, 150, 255), 0.8)
    return img


BALL_COLOURS = {
    "red": (229, 57, 53),
    "blue": (30, 136, 229),
    "gold": (253, 190, 40),
    "green": (67, 190, 80),
}


def ball(colour):
    size = 24 * SCALE
    r = size / 2 - 1
    c = size / 2
    img = canvas(size, size)
    light = (-0.45, -0.55, 0.70)

    def shaded(x, y):
        nx, ny = (x - c) / r, (y - c) / r
        nz = math.sqrt(max(0.0, 1 - nx * nx - ny * ny))
        lit = nx * light[0] + ny * light[1] + nz * light[2]
        factor = 0.3 + 0.7 * clamp(lit + 0.3) / 1.0
        base = tuple(clamp(v * factor / 255.0) * 255 for v in colour)
        shine = clamp((lit - 0.9) * 12) * 0.85
        return mix(base, (255, 255, 255), shine) + (255,)

    fill_shape(img, *circle(c, c, r), shaded)
    # A darker ring so that the ball reads against the sky.
    ring_box, ring_outer = circle(c, c, r)
    fill_shape(img, ring_box, lambda x, y: max(ring_outer(x, y), -(ring_outer(x, y) + 2.2)),
               solid(tuple(int(v * 0.55) for v in colour) + (255,)))
    return img


def button():
    w, h = 104 * SCALE, 44 * SCALE
    img = canvas(w, h)
    fill_shape(img, *rounded_rect(2, 6, w - 2, h - 1, 18), solid((150, 70, 10, 255)))
    fill_shape(img, *rounded_rect(2, 1, w - 2, h - 7, 18),
               lambda x, y: mix((255, 190, 70, 255), (240, 120, 30, 255), clamp(y / (h - 8))))
    fill_shape(img, *rounded_rect(12, 6, w - 12, 26, 10), solid((255, 255, 255, 70)))
    # A small ball on the button, its throwing arc dotted before it.
    bx, by = 26, h / 2 - 3
    for i, (dx, dy) in enumerate(((14, -10), (24, -14), (34, -14))):
        fill_shape(img, *circle(bx + dx + 4, by + dy + 6, 2.6 - i * 0.4), solid((255, 255, 255, 220)))
    fill_shape(img, *circle(bx, by + 6, 11), solid((229, 57, 53, 255)))
    fill_shape(img, *circle(bx - 3.5, by + 2.5, 3.5), solid((255, 255, 255, 170)))
    return img


def crate():
    size = 48 * SCALE
    img = canvas(size, size, (120, 76, 38, 255))
    plank = (190, 128, 66, 255)
    fill_shape(img, *rounded_rect(7, 7, size - 7, size - 7, 4), solid(plank))
    for y in range(10, size - 10, 14):
        for x in range(10, size - 10):
            blend(img, x, y, (150, 98, 48, 255), 0.7)
    fill_shape(img, *polygon([(8, 18), (18, 8), (size - 8, size - 18), (size - 18, size - 8)]),
               solid((150, 96, 46, 255)))
    for cx, cy in ((12, 12), (size - 12, 12), (12, size - 12), (size - 12, size - 12)):
        fill_shape(img, *circle(cx, cy, 3), solid((80, 80, 88, 255)))
    return img


def music_switch(on):
    size = 32 * SCALE
    img = canvas(size, size)
    fill_shape(img, *circle(size / 2, size / 2, size / 2 - 1), solid((255, 255, 255, 215)))
    ink = (40, 60, 100, 255)
    # A pair of quavers.
    fill_shape(img, *circle(22, 44, 6.5), solid(ink))
    fill_shape(img, *circle(42, 40, 6.5), solid(ink))
    fill_shape(img, *polygon([(26, 18), (28.5, 18), (28.5, 44), (26, 44)]), solid(ink))
    fill_shape(img, *polygon([(45.5, 13), (48, 13), (48, 40), (45.5, 40)]), solid(ink))
    fill_shape(img, *polygon([(26, 16), (48, 10), (48, 16), (26, 22)]), solid(ink))
    if not on:
        fill_shape(img, *polygon([(12, 16), (16, 12), (52, 48), (48, 52)]), solid((220, 40, 40, 255)))
    return img


# --- sounds: 16-bit mono WAV ---

def particle():
    """A soft white dot that particle effects tint and scale."""
    size = 16 * SCALE
    img = canvas(size, size)
    centre = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            falloff = clamp(1 - math.hypot(x - centre, y - centre) / (size / 2))
            img[y][x] = (255, 255, 255, int(255 * falloff * falloff))
    return img


def write_wav(name, rate, samples):
    with wave.open(os.path.join(HERE, name), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(b"".join(struct.pack("<h", int(clamp(s, -1, 1) * 32000)) for s in samples))


def bounce_sound():
    """A short rubbery bounce: a falling pitch with a fast decay and a click of noise at the start."""
    rate = 22050
    rng = random.Random(3)
    samples, phase = [], 0.0
    for i in range(int(rate * 0.2)):
        t = i / rate
        frequency = 240 + 420 * math.exp(-t * 28)
        phase += 2 * math.pi * frequency / rate
        tone = math.sin(phase) * math.exp(-t * 18)
        click = rng.uniform(-1, 1) * math.exp(-t * 400) * 0.4
        samples.append((tone + click) * 0.8 * min(1.0, i / 30.0))
    return rate, samples


def music_loop():
    """Eight seconds that loop: a plucked arpeggio over C, A minor, F and G with a soft bass."""
    rate, bpm = 16000, 120
    beat = 60.0 / bpm
    chords = [(60, 64, 67, 72), (57, 60, 64, 69), (53, 57, 60, 65), (55, 59, 62, 67)]
    pattern = [0, 1, 2, 3, 2, 1, 2, 3]
    total = int(rate * beat * 4 * len(chords))
    out = [0.0] * total

    def note(start, midi, length, volume, brightness):
        frequency = 440 * 2 ** ((midi - 69) / 12.0)
        first = int(start * rate)
        for i in range(int(length * rate)):
            if first + i >= total:
                break
            t = i / rate
            envelope = min(1.0, t * 200) * math.exp(-t * 5)
            wave_value = math.sin(2 * math.pi * frequency * t) + brightness * math.sin(4 * math.pi * frequency * t)
            out[first + i] += wave_value * envelope * volume

    for bar, chord in enumerate(chords):
        bar_start = bar * beat * 4
        for step, index in enumerate(pattern):
            note(bar_start + step * beat / 2, chord[index] + 12, beat * 1.5, 0.16, 0.3)
        for half in range(2):
            note(bar_start + half * beat * 2, chord[0] - 12, beat * 2, 0.22, 0.1)
    return rate, out


def main():
    os.makedirs(HERE, exist_ok=True)
    write_png("sky.png", sky())
    write_png("cloud.png", cloud())
    write_png("ground.png", ground())
    for name, colour in BALL_COLOURS.items():
        write_png("ball_%s.png" % name, ball(colour))
    write_png("button.png", button())
    write_png("crate.png", crate())
    write_png("music_on.png", music_switch(True))
    write_png("music_off.png", music_switch(False))
    write_png("particle.png", particle())
    write_wav("bounce.wav", *bounce_sound())
    write_wav("music.wav", *music_loop())


if __name__ == "__main__":
    main()
