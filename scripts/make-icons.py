#!/usr/bin/env python3
"""Draws the placeholder icons and pictures the rules name into data/ (PNG).

Every "Icons/..." and "Images/..." path of data/rules/*.json gets a picture: a tile in
the colour of its kind (units by category, technologies by era, buildings by category,
civilizations and their countries by a colour of their own) with an emblem of its folder
and the name's initials, so two icons of one list never look alike. Icons are 64 x 64,
pictures (Images/) 128 x 128. Every "Flags/..." path (the countries of the chat's user
list) gets a placeholder flag of 48 x 32 made up here from its code alone: two or three
bands in colours of its own and the code's letters, so no two codes look alike; none is
any country's real flag. Deterministic: the same files on every run.

    scripts/make-icons.py [--data data]
"""
import argparse
import colorsys
import glob
import hashlib
import json
import math
import os
import re
import struct
import zlib

# A 5 x 7 font for the initials: capitals and digits, one string of five columns per row.
FONT = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "G": ["01110", "10001", "10000", "10111", "10001", "10001", "01111"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "J": ["00111", "00010", "00010", "00010", "00010", "10010", "01100"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "10001", "11001", "10101", "10011", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "Q": ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "W": ["10001", "10001", "10001", "10101", "10101", "10101", "01010"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    "Z": ["11111", "00001", "00010", "00100", "01000", "10000", "11111"],
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
}

# Tile colours (hue 0..1, saturation, value) by the kind of thing.
UNIT_CATEGORY = {
    "Infantry": 0.00, "Archery": 0.07, "Mounted": 0.10, "Armor": 0.13, "Siege": 0.16, "Recon": 0.30,
    "Civilian": 0.36, "Warship": 0.60, "Submarine": 0.65, "Carrier": 0.68, "Transport": 0.55,
    "Fighter": 0.52, "Bomber": 0.75, "Helicopter": 0.80, "Bomb": 0.88,
}
ERA_HUE = {"Ancient": 0.08, "Classic": 0.14, "Medieval": 0.30, "Renaissance": 0.45, "Industrial": 0.58,
           "Modern": 0.68, "Future": 0.80}
FOLDER_HUE = {"Resources": 0.25, "Improvements": 0.18, "Biomes": 0.33, "Ranks": 0.12, "Diplomacy": 0.55,
              "UI": 0.58, "Roads": 0.07, "Advisors": 0.95, "Cities": 0.10}


def stable_unit(text):
    """A number in [0, 1) that only depends on the text."""
    return int(hashlib.md5(text.encode()).hexdigest()[:8], 16) / 2 ** 32


def initials(name):
    words = re.findall(r"[A-Z]?[a-z]+|[A-Z]+(?![a-z])|\d+", name) or [name]
    if len(words) == 1:
        w = re.sub(r"[^A-Za-z0-9]", "", words[0]).upper()
        return w[:2] or "?"
    return "".join(w[0] for w in words[:3]).upper()


def write_png(path, size, pixels, height=None):
    width, height = size, height or size
    rows = []
    for y in range(height):
        row = bytearray(b"\x00")
        for x in range(width):
            row += bytes(max(0, min(255, int(round(c * 255)))) for c in pixels[y * width + x])
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
    png += chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(png)
    os.replace(tmp, path)


def inside_emblem(kind, u, v):
    """Whether (u, v), centred coordinates in -1..1, lies in the folder's emblem."""
    r = math.hypot(u, v)
    a = math.atan2(v, u)
    if kind == "Units":  # a shield
        return abs(u) < 0.55 and v > -0.6 and (v < 0.2 or r < 0.6 and v < 0.75 - abs(u))
    if kind in ("Technologies",):  # a cog
        return r < 0.5 + 0.12 * (math.cos(8 * a) > 0) and r > 0.2
    if kind == "Buildings":  # a house
        return (abs(u) < 0.5 and -0.1 < v < 0.55) or (v <= -0.1 and v > -0.65 + abs(u) * 1.1)
    if kind in ("Cities", "Countries"):  # towers
        return v > -0.5 + (0.25 if abs(u) < 0.2 else 0) and abs(u) < 0.6 and v < 0.6
    if kind == "Ranks":  # a star
        return r < 0.3 + 0.3 * (0.5 + 0.5 * math.cos(5 * a + math.pi / 2))
    if kind in ("Biomes", "Resources"):  # a hexagon
        return max(abs(u), abs(u) * 0.5 + abs(v) * 0.866) < 0.55
    return r < 0.55  # a disc


def draw(path, name, hue, sat, val, kind, size):
    base = colorsys.hsv_to_rgb(hue % 1.0, sat, val)
    dark = colorsys.hsv_to_rgb(hue % 1.0, sat, val * 0.55)
    light = colorsys.hsv_to_rgb(hue % 1.0, sat * 0.5, min(1.0, val * 1.25))
    text = initials(name)
    # The initials small under the emblem: two pixels a dot on an icon, four on a picture.
    scale = max(1, min((size - size // 5) // (6 * len(text)), size // 32))
    tw, th = (6 * len(text) - 1) * scale, 7 * scale
    tx, ty = (size - tw) // 2, size - th - size // 10
    lit = set()
    for i, ch in enumerate(text):
        glyph = FONT.get(ch, FONT["0"])
        for gy, row in enumerate(glyph):
            for gx, bit in enumerate(row):
                if bit == "1":
                    for sy in range(scale):
                        for sx in range(scale):
                            lit.add((tx + (i * 6 + gx) * scale + sx, ty + gy * scale + sy))
    outline = {(x + dx, y + dy) for x, y in lit for dx in (-1, 0, 1) for dy in (-1, 0, 1)} - lit
    radius = size * 0.18
    pixels = []
    for y in range(size):
        for x in range(size):
            # Rounded corners, transparent outside.
            cx = min(max(x + 0.5, radius), size - radius)
            cy = min(max(y + 0.5, radius), size - radius)
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            if d > radius:
                pixels.append((0, 0, 0, 0))
                continue
            edge = d > radius - size * 0.05 or x < size * 0.05 or y < size * 0.05 or \
                x >= size * 0.95 or y >= size * 0.95
            c = dark if edge else base
            # The emblem in the upper part, over the initials.
            u = ((x + 0.5) / size - 0.5) * 2
            v = ((y + 0.5) / size - 0.4) * 2
            if not edge and inside_emblem(kind, u * 1.25, v * 1.25):
                c = light
            if (x, y) in lit:
                c = (1, 1, 1)
            elif (x, y) in outline:
                c = (0.08, 0.08, 0.1)
            pixels.append((c[0], c[1], c[2], 1.0))
    write_png(path, size, pixels)


FLAG_W, FLAG_H = 48, 32


def draw_flag(path, code):
    """A made-up flag for a country code: bands in colours picked from the code, the
    letters of the code in the middle band."""
    seed = stable_unit("flag:" + code)
    bands = 2 + int(seed * 100) % 2
    vertical = int(seed * 1000) % 2 == 1
    hues = [stable_unit(code + str(i)) for i in range(bands)]
    colours = [colorsys.hsv_to_rgb(h, 0.35 + 0.5 * stable_unit(code + "s" + str(i)),
                                   0.55 + 0.4 * stable_unit(code + "v" + str(i)))
               for i, h in enumerate(hues)]
    text = re.sub(r"[^A-Za-z0-9]", "", code).upper()[:3] or "?"
    tw, th = 6 * len(text) - 1, 7
    tx, ty = (FLAG_W - tw) // 2, (FLAG_H - th) // 2
    lit = set()
    for i, ch in enumerate(text):
        for gy, row in enumerate(FONT.get(ch, FONT["0"])):
            for gx, bit in enumerate(row):
                if bit == "1":
                    lit.add((tx + i * 6 + gx, ty + gy))
    outline = {(x + dx, y + dy) for x, y in lit for dx in (-1, 0, 1) for dy in (-1, 0, 1)} - lit
    pixels = []
    for y in range(FLAG_H):
        for x in range(FLAG_W):
            if x == 0 or y == 0 or x == FLAG_W - 1 or y == FLAG_H - 1:
                c = (0.1, 0.1, 0.12)
            elif (x, y) in lit:
                c = (1, 1, 1)
            elif (x, y) in outline:
                c = (0.08, 0.08, 0.1)
            else:
                band = (x * bands // FLAG_W) if vertical else (y * bands // FLAG_H)
                c = colours[band]
            pixels.append((c[0], c[1], c[2], 1.0))
    write_png(path, FLAG_W, pixels, FLAG_H)


def collect(data):
    """Every picture path the rules name, with the record that names it."""
    found = {}

    def walk(x, record):
        if isinstance(x, dict):
            for v in x.values():
                walk(v, x)
        elif isinstance(x, list):
            for v in x:
                walk(v, record)
        elif isinstance(x, str) and x.startswith(("Icons/", "Images/", "Flags/")):
            found.setdefault(x, record)

    for f in sorted(glob.glob(os.path.join(data, "rules", "*.json"))):
        with open(f, encoding="utf-8") as fh:
            walk(json.load(fh), None)
    return found


def style(path, record):
    parts = path.split("/")
    folder = parts[1]
    name = parts[-1]
    record = record or {}
    if folder == "Units":
        return UNIT_CATEGORY.get(record.get("category"), 0.5), 0.65, 0.75
    if folder == "Technologies":
        return ERA_HUE.get(record.get("era"), 0.5), 0.55, 0.7
    if folder == "Buildings":
        return stable_unit(record.get("category", name)), 0.45, 0.65
    if folder == "Cities":  # "Ancient3": the era and the size stage
        era = re.match(r"[A-Za-z]+", name)
        return ERA_HUE.get(era.group(0) if era else "", FOLDER_HUE["Cities"]), 0.5, 0.7
    if folder in ("Civilizations", "Countries"):
        return stable_unit(name), 0.7, 0.8
    return FOLDER_HUE.get(folder, stable_unit(folder)), 0.5, 0.7


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--data", default=os.path.join(here, "..", "data"))
    args = parser.parse_args()
    found = collect(args.data)
    for path, record in sorted(found.items()):
        if path.startswith("Flags/"):
            draw_flag(os.path.join(args.data, path + ".png"), path.split("/")[-1])
            continue
        kind = path.split("/")[1]
        size = 128 if path.startswith("Images/") else 64
        hue, sat, val = style(path, record)
        draw(os.path.join(args.data, path + ".png"), path.split("/")[-1], hue, sat, val, kind, size)
    print(f"wrote {len(found)} pictures under {os.path.normpath(args.data)}")


if __name__ == "__main__":
    main()
