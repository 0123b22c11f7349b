#!/usr/bin/env python3
"""Writes the map dressing's placeholder art under data/Textures/Dressing/ (run from the
project root):

  Forest0..3.png    broad-leaved and fir trees, 128 x 160 and 96 x 192, on transparency
                    (128 pixels make 5 map units, so a tree is a third of a cell wide)
  Jungle0..2.png    palms and jungle bushes, 128 x 160 and 160 x 128
  TreeShadow.png    32 x 32 soft dark blot laid under each tree
  TreeMap.png       64 x 64 mask: red marks where a tree may stand within a cell
  Clouds.png        128 x 128 tileable grey-white clouds of the fog of war
  Resources.png     22 icons of 64 x 64 side by side (1408 x 64), in resource number
                    order (Milk first): each a coloured disc with its own symbol

Deterministic: the same script always writes the same bytes. Standard library only.
"""
import math
import os
import random
import struct
import zlib

OUT = os.path.join("data", "Textures", "Dressing")


def write_png(path, width, height, pixels):
    """pixels: list of (r, g, b, a) floats 0..1, row by row from the top."""
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            r, g, b, a = pixels[y * width + x]
            row += bytes(max(0, min(255, int(round(c * 255)))) for c in (r, g, b, a))
        rows.append(b"\x00" + bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
    png += chunk(b"IEND", b"")
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(png)
    os.replace(tmp, path)


def blank(w, h):
    return [(0.0, 0.0, 0.0, 0.0)] * (w * h)


def put(px, w, h, x, y, c):
    if 0 <= x < w and 0 <= y < h:
        px[y * w + x] = c


def shade(c, f):
    return (min(1, c[0] * f), min(1, c[1] * f), min(1, c[2] * f), c[3])


def tree(w, h, kind, seed):
    """A tree drawn from the top row down: trunk at the bottom, crown above."""
    rng = random.Random(seed)
    px = blank(w, h)
    trunk = (0.36, 0.24, 0.13, 1)
    cx = w / 2
    trunk_top = h * (0.72 if kind != "palm" else 0.35)
    for y in range(int(trunk_top), h):
        half = w / 26 if kind != "palm" else w / 32
        bend = 0 if kind != "palm" else (h - y) * 0.08
        for x in range(int(cx - half + bend), int(cx + half + bend) + 1):
            put(px, w, h, x, y, shade(trunk, 0.8 + 0.4 * (x - cx + half) / (2 * half)))
    if kind == "fir":
        green = (0.10, 0.38, 0.18, 1)
        for y in range(2, int(h * 0.8)):
            t = y / (h * 0.8)
            half = (w * 0.46) * t * (0.75 + 0.25 * math.sin(t * 18))
            for x in range(int(cx - half), int(cx + half) + 1):
                put(px, w, h, x, y, shade(green, 0.75 + 0.5 * (x - cx + half) / (2 * half + 1) + rng.random() * 0.1))
    elif kind == "leaf":
        green = (0.22, 0.52, 0.16, 1)
        blobs = [(cx + rng.uniform(-w * 0.2, w * 0.2), rng.uniform(h * 0.18, h * 0.5), rng.uniform(w * 0.18, w * 0.3))
                 for _ in range(6)]
        for y in range(h):
            for x in range(w):
                for bx, by, br in blobs:
                    d = math.hypot(x - bx, y - by)
                    if d < br:
                        light = 0.7 + 0.5 * (1 - (y - by + br) / (2 * br)) + rng.random() * 0.08
                        put(px, w, h, x, y, shade(green, light))
                        break
    else:  # palm or jungle bush
        green = (0.16, 0.58, 0.22, 1) if kind == "palm" else (0.12, 0.45, 0.12, 1)
        top = (cx + (h - trunk_top) * 0.08, trunk_top) if kind == "palm" else (cx, h * 0.55)
        fronds = 7 if kind == "palm" else 11
        for f in range(fronds):
            a = math.pi * (0.05 + 0.9 * f / (fronds - 1))
            length = w * (0.48 if kind == "palm" else 0.42) * rng.uniform(0.8, 1.0)
            for s in range(int(length * 2)):
                t = s / (length * 2)
                x = top[0] + math.cos(a) * length * t
                y = top[1] - math.sin(a) * length * t + (length * 0.5 * t * t if kind == "palm" else 0)
                r = (3.5 * (1 - t) + 1) * w / 64
                for yy in range(int(y - r), int(y + r) + 1):
                    for xx in range(int(x - r), int(x + r) + 1):
                        if math.hypot(xx - x, yy - y) <= r:
                            put(px, w, h, xx, yy, shade(green, 0.75 + 0.4 * t + rng.random() * 0.08))
    return px


def soft_blot(w, h):
    px = blank(w, h)
    for y in range(h):
        for x in range(w):
            d = math.hypot((x + 0.5 - w / 2) / (w / 2), (y + 0.5 - h / 2) / (h / 2))
            a = max(0.0, 1 - d) ** 1.5 * 0.55
            px[y * w + x] = (0, 0, 0, a)
    return px


def tree_map(n):
    rng = random.Random(7)
    px = blank(n, n)
    spots = [(rng.uniform(0.15, 0.85) * n, rng.uniform(0.15, 0.85) * n, rng.uniform(0.16, 0.26) * n) for _ in range(14)]
    for y in range(n):
        for x in range(n):
            # Trees keep off the cell's rim, where neighbouring woods would crowd in.
            inside = math.hypot(x - n / 2, y - n / 2) < n * 0.42
            near = any(math.hypot(x - sx, y - sy) < sr for sx, sy, sr in spots)
            px[y * n + x] = (1, 0, 0, 1) if inside and near else (0, 0, 0, 1)
    return px


def clouds(n):
    rng = random.Random(11)
    period = 4
    top = 16  # the finest lattice; coarser ones read it at strides so all tile
    grad = [(math.cos(a), math.sin(a)) for a in (rng.random() * 2 * math.pi for _ in range(top * top))]

    def noise(x, y, p):
        x0, y0 = math.floor(x), math.floor(y)
        fx, fy = x - x0, y - y0

        def g(ix, iy, dx, dy):
            v = grad[(ix % p) + (iy % p) * top]
            return v[0] * dx + v[1] * dy

        def fade(t):
            return t * t * t * (t * (t * 6 - 15) + 10)

        u, v = fade(fx), fade(fy)
        a = g(x0, y0, fx, fy) + u * (g(x0 + 1, y0, fx - 1, fy) - g(x0, y0, fx, fy))
        b = g(x0, y0 + 1, fx, fy - 1) + u * (g(x0 + 1, y0 + 1, fx - 1, fy - 1) - g(x0, y0 + 1, fx, fy - 1))
        return a + v * (b - a)

    px = []
    for y in range(n):
        for x in range(n):
            v = 0
            for octave, amp in ((1, 0.6), (2, 0.3), (4, 0.15)):
                v += amp * noise(x / n * period * octave, y / n * period * octave, period * octave)
            c = 0.80 + 0.14 * max(-1, min(1, v * 1.6))
            px.append((c, c, c * 1.02, 1))
    return px


RESOURCES = [
    # name, colour, symbol
    ("Milk", (0.95, 0.95, 0.92), "drop"),
    ("Wheat", (0.93, 0.80, 0.30), "stalk"),
    ("Banana", (0.98, 0.88, 0.20), "crescent"),
    ("Corn", (0.98, 0.70, 0.15), "oval"),
    ("Meat", (0.75, 0.25, 0.22), "bone"),
    ("Fish", (0.35, 0.65, 0.90), "fish"),
    ("Wine", (0.50, 0.12, 0.35), "grapes"),
    ("Gold", (1.00, 0.82, 0.10), "bar"),
    ("Coal", (0.18, 0.18, 0.20), "lumps"),
    ("Horse", (0.60, 0.40, 0.22), "horseshoe"),
    ("Sheep", (0.88, 0.88, 0.88), "cloud"),
    ("Oil", (0.10, 0.10, 0.12), "drop"),
    ("Uranium", (0.45, 0.95, 0.25), "trefoil"),
    ("Sugar", (0.85, 0.95, 0.75), "cube"),
    ("Iron", (0.55, 0.58, 0.62), "bar"),
    ("Aluminium", (0.80, 0.84, 0.90), "cube"),
    ("Stone", (0.62, 0.60, 0.55), "lumps"),
    ("Gems", (0.30, 0.85, 0.85), "diamond"),
    ("Marble", (0.96, 0.94, 0.90), "pillar"),
    ("Ivory", (0.98, 0.94, 0.80), "tusk"),
    ("Citrus", (1.00, 0.60, 0.10), "disc"),
    ("Whale", (0.25, 0.35, 0.55), "tail"),
]


def symbol(kind, x, y):
    """True where the symbol covers the point (x, y in -1..1, y up)."""
    if kind == "drop":
        return math.hypot(x, y + 0.15) < 0.45 or (abs(x) < 0.45 * (0.75 - y) and 0.1 < y < 0.75)
    if kind == "stalk":
        return abs(x) < 0.08 or any(math.hypot(x - s * 0.18, y - k * 0.25) < 0.14 for s in (-1, 1) for k in (-1, 0, 1, 2))
    if kind == "crescent":
        return math.hypot(x, y) < 0.6 and math.hypot(x - 0.25, y - 0.2) > 0.5
    if kind == "oval":
        return (x / 0.3) ** 2 + (y / 0.6) ** 2 < 1
    if kind == "bone":
        return (abs(y) < 0.12 and abs(x) < 0.5) or any(math.hypot(x - sx, y - sy) < 0.16 for sx in (-0.5, 0.5) for sy in (-0.12, 0.12))
    if kind == "fish":
        return ((x + 0.1) / 0.45) ** 2 + (y / 0.25) ** 2 < 1 or (0.3 < x < 0.65 and abs(y) < (x - 0.3) * 1.2)
    if kind == "grapes":
        return any(math.hypot(x - gx, y - gy) < 0.17 for gx, gy in ((-0.3, 0.35), (0, 0.35), (0.3, 0.35), (-0.15, 0.05), (0.15, 0.05), (0, -0.25)))
    if kind == "bar":
        return abs(y) < 0.22 and abs(x) < 0.55 - (y + 0.22) * 0.35
    if kind == "lumps":
        return any(math.hypot(x - lx, y - ly) < lr for lx, ly, lr in ((-0.25, -0.15, 0.28), (0.25, -0.2, 0.25), (0.02, 0.2, 0.25)))
    if kind == "horseshoe":
        r = math.hypot(x, y)
        return 0.3 < r < 0.55 and y > -0.35
    if kind == "cloud":
        return any(math.hypot(x - cx, y - cy) < cr for cx, cy, cr in ((-0.3, 0, 0.25), (0.3, 0, 0.25), (0, 0.15, 0.3), (0, -0.1, 0.3)))
    if kind == "trefoil":
        a = math.atan2(y, x)
        r = math.hypot(x, y)
        return r < 0.12 or (0.2 < r < 0.6 and math.cos(3 * a) > 0.3)
    if kind == "cube":
        return abs(x) < 0.38 and abs(y) < 0.38 and not (abs(x) < 0.3 and abs(y) < 0.3 and x + y > 0)
    if kind == "diamond":
        return abs(x) + abs(y) * 0.8 < 0.55
    if kind == "pillar":
        return (abs(x) < 0.22 and abs(y) < 0.5) or (abs(x) < 0.38 and abs(abs(y) - 0.5) < 0.1)
    if kind == "tusk":
        return 0.35 < math.hypot(x + 0.3, y + 0.3) < 0.55 and x > -0.3 and y > -0.3
    if kind == "disc":
        return math.hypot(x, y) < 0.45 and not (abs(x) < 0.04 or abs(y) < 0.04)
    if kind == "tail":
        return (abs(x) < 0.1 and -0.5 < y < 0.2) or (0.1 < y < 0.45 and abs(x) < (y - 0.1) * 1.6 + 0.1 and abs(x) > (y - 0.1) * 0.8)
    return False


def resource_icons(side):
    w = side * len(RESOURCES)
    px = blank(w, side)
    for i, (_, colour, kind) in enumerate(RESOURCES):
        # The disc's rim is darker than the symbol's colour, and the field behind the
        # symbol light or dark so that both show.
        light = sum(colour) / 3 < 0.5
        field = (0.92, 0.90, 0.85, 1) if light else (0.16, 0.18, 0.22, 1)
        for y in range(side):
            for x in range(side):
                u = (x + 0.5) / side * 2 - 1
                v = 1 - (y + 0.5) / side * 2
                r = math.hypot(u, v)
                if r > 0.96:
                    continue
                if r > 0.82:
                    c = (colour[0] * 0.55, colour[1] * 0.55, colour[2] * 0.55, 1)
                elif symbol(kind, u / 0.82, v / 0.82):
                    c = (colour[0], colour[1], colour[2], 1)
                else:
                    c = field
                px[y * w + i * side + x] = c
    return px, w


def main():
    os.makedirs(OUT, exist_ok=True)
    specs = [("Forest0", 128, 160, "leaf", 1), ("Forest1", 96, 192, "fir", 2), ("Forest2", 128, 160, "leaf", 3),
             ("Forest3", 96, 192, "fir", 4), ("Jungle0", 128, 160, "palm", 5), ("Jungle1", 160, 128, "bush", 6),
             ("Jungle2", 128, 160, "palm", 7)]
    for name, w, h, kind, seed in specs:
        write_png(os.path.join(OUT, name + ".png"), w, h, tree(w, h, kind, seed))
    write_png(os.path.join(OUT, "TreeShadow.png"), 32, 32, soft_blot(32, 32))
    write_png(os.path.join(OUT, "TreeMap.png"), 64, 64, tree_map(64))
    write_png(os.path.join(OUT, "Clouds.png"), 128, 128, clouds(128))
    icons, w = resource_icons(64)
    write_png(os.path.join(OUT, "Resources.png"), w, 64, icons)


if __name__ == "__main__":
    main()
