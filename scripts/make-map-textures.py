#!/usr/bin/env python3
"""Writes the map's authored textures under data/Textures/ (run from the project root):

  Noise.png         256 x 256, four channels of smooth tileable gradient noise in [0, 1]
                    (the terrain's sideways displacement reads red and blue)
  TerrainTypes.png  64 x 896: fourteen 64 x 64 ground tiles stacked bottom to top, one per
                    terrain type index (0 at the bottom), lightly textured placeholder art

Deterministic: the same script always writes the same bytes. Standard library only.
"""
import math
import os
import random
import struct
import sys
import zlib


def write_png(path, width, height, rows):
    """rows: top row first, each a bytes object of width * 4 RGBA bytes."""
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(png)
    os.replace(tmp, path)


class Perlin:
    """Gradient noise on a lattice of `period` cells that wraps, mapped to [0, 1]."""

    def __init__(self, seed, period):
        rng = random.Random(seed)
        self.period = period
        self.grad = []
        for _ in range(period * period):
            a = rng.random() * 2 * math.pi
            self.grad.append((math.cos(a), math.sin(a)))

    def _g(self, ix, iy):
        p = self.period
        return self.grad[(ix % p) + (iy % p) * p]

    def __call__(self, x, y):
        x0, y0 = math.floor(x), math.floor(y)
        fx, fy = x - x0, y - y0

        def dot(ix, iy, dx, dy):
            g = self._g(ix, iy)
            return g[0] * dx + g[1] * dy

        def fade(t):
            return t * t * t * (t * (t * 6 - 15) + 10)

        u, v = fade(fx), fade(fy)
        n00 = dot(x0, y0, fx, fy)
        n10 = dot(x0 + 1, y0, fx - 1, fy)
        n01 = dot(x0, y0 + 1, fx, fy - 1)
        n11 = dot(x0 + 1, y0 + 1, fx - 1, fy - 1)
        a = n00 + (n10 - n00) * u
        b = n01 + (n11 - n01) * u
        n = a + (b - a) * v
        return min(1.0, max(0.0, n * 0.7071 + 0.5))


def noise_texture(path, size=256):
    layers = [Perlin(11 + c, 8) for c in range(4)]
    fine = [Perlin(101 + c, 16) for c in range(4)]
    rows = []
    for y in range(size - 1, -1, -1):
        row = bytearray()
        for x in range(size):
            for c in range(4):
                u, v = x / size, y / size
                n = 0.7 * layers[c](u * 8, v * 8) + 0.3 * fine[c](u * 16, v * 16)
                row.append(int(round(min(1.0, max(0.0, n)) * 255)))
        rows.append(bytes(row))
    write_png(path, size, size, rows)


# Base colours of the terrain type indices the generator assigns (sea floor, plain,
# grassland, tundra, desert, marsh, mountain, snow, ice, farmed plain, farmed grassland,
# farmed tundra, farmed desert, deep sea floor).
TERRAIN = [
    (194, 178, 128), (150, 160, 70), (88, 150, 60), (120, 128, 108), (222, 196, 120),
    (84, 110, 80), (128, 118, 108), (240, 242, 246), (196, 222, 236), (176, 168, 72),
    (120, 170, 60), (142, 140, 100), (214, 178, 96), (40, 64, 96),
]


def terrain_texture(path, side=64):
    grain = Perlin(7, 8)
    rng = random.Random(5)
    tiles = []
    for index, (r, g, b) in enumerate(TERRAIN):
        farmed = 9 <= index <= 12
        tile = []
        for y in range(side):
            row = bytearray()
            for x in range(side):
                n = grain(x / side * 8 + index * 0.37, y / side * 8) - 0.5
                speck = rng.random() * 0.08 - 0.04
                k = 1.0 + n * 0.35 + speck
                if farmed and (y // 8) % 2 == 0:
                    k *= 0.85  # furrows
                row += bytes((min(255, int(r * k)), min(255, int(g * k)), min(255, int(b * k)), 255))
            tile.append(bytes(row))
        tiles.append(tile)
    rows = []
    for tile in reversed(tiles):  # PNG rows run top to bottom; index 0 is the bottom tile
        rows.extend(tile)
    write_png(path, side, side * len(TERRAIN), rows)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "data/Textures"
    os.makedirs(out, exist_ok=True)
    noise_texture(os.path.join(out, "Noise.png"))
    terrain_texture(os.path.join(out, "TerrainTypes.png"))


if __name__ == "__main__":
    main()
