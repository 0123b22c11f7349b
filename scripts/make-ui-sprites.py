#!/usr/bin/env python3
"""Draws the interface's own sprites into data/Textures/UI/ (PNG).

Panel (32 x 32: a rounded frame, white 2-pixel border around a grey body, sliced by the
8-pixel borders of Interface.json and tinted by each layout), Check (24 x 24, a tick),
Arrow (16 x 16, a dropdown's arrow pointing down) and Coin (24 x 24, gold with a rim).
White shapes take their colour from the widget; the coin keeps its own. Edges are
smoothed by 8 x 8 samples a pixel. Deterministic: the same files on every run.

    scripts/make-ui-sprites.py
"""
import math
import os
import struct
import zlib

OUT = os.path.join("data", "Textures", "UI")
SAMPLES = 8


def write_png(path, width, height, pixels):
    """pixels: (r, g, b, a) bytes row by row from the top."""
    raw = b"".join(b"\x00" + bytes(c for p in pixels[y * width:(y + 1) * width] for c in p) for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(png)
    os.replace(tmp, path)


def coverage(inside, x, y):
    """The share of pixel (x, y) that `inside(px, py)` covers."""
    hits = 0
    for j in range(SAMPLES):
        for i in range(SAMPLES):
            hits += inside(x + (i + 0.5) / SAMPLES, y + (j + 0.5) / SAMPLES)
    return hits / (SAMPLES * SAMPLES)


def draw(size, layers):
    """layers: (inside, rgb) from the bottom; each covers what is under it."""
    pixels = []
    for y in range(size):
        for x in range(size):
            # Clear pixels keep the bottom colour, so that filtering at the edge does not
            # fringe the shape with another colour.
            colour, alpha = layers[0][1], 0.0
            for inside, rgb in layers:
                c = coverage(inside, x, y)
                if c > 0:
                    alpha = c + alpha * (1 - c)
                    colour = rgb if c >= 0.5 or alpha == c else colour
            pixels.append(colour + (int(round(alpha * 255)),))
    return pixels


def rounded_rect(x0, y0, x1, y1, r):
    def inside(px, py):
        cx = min(max(px, x0 + r), x1 - r)
        cy = min(max(py, y0 + r), y1 - r)
        return x0 <= px <= x1 and y0 <= py <= y1 and (px - cx) ** 2 + (py - cy) ** 2 <= r * r
    return inside


def disc(cx, cy, r):
    return lambda px, py: (px - cx) ** 2 + (py - cy) ** 2 <= r * r


def segment(ax, ay, bx, by, half):
    def inside(px, py):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(px - ax - t * dx, py - ay - t * dy) <= half
    return inside


def triangle(a, b, c):
    def side(p, q, r):
        return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])

    def inside(px, py):
        p = (px, py)
        s1, s2, s3 = side(a, b, p), side(b, c, p), side(c, a, p)
        return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)
    return inside


def main():
    os.makedirs(OUT, exist_ok=True)
    white, grey = (255, 255, 255), (200, 200, 200)
    sprites = {
        "Panel": (32, [(rounded_rect(0, 0, 32, 32, 5), white), (rounded_rect(2, 2, 30, 30, 3.5), grey)]),
        "Check": (24, [(lambda px, py: segment(4, 12.5, 9.5, 18.5, 2)(px, py) or segment(9.5, 18.5, 20, 5, 2)(px, py),
                        white)]),
        "Arrow": (16, [(triangle((2, 4), (14, 4), (8, 11)), white)]),
        "Coin": (24, [(disc(12, 12, 10), (190, 140, 30)), (disc(12, 12, 8), (240, 200, 60))]),
    }
    for name, (size, layers) in sprites.items():
        write_png(os.path.join(OUT, name + ".png"), size, size, draw(size, layers))
        print(os.path.join(OUT, name + ".png"))


if __name__ == "__main__":
    main()
