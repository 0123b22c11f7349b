#!/usr/bin/env python3
"""Mends the built-in map files of data/maps in place.

- A sea that no strait joins to the open sea (one that reaches the polar rows) gets its
  strait back: the shortest run of land cells between it and the open sea becomes sea.
  Lakes are drawn as lake cells and are left alone; an enclosed sea is a drawing slip,
  and the map editor would save it as a lake.
- A river that runs beside itself (a coil or a zigzag, wider than one cell) is drawn
  again from its source to its mouth along the shortest way inside the band of cells it
  covered, so it keeps its course but is one cell wide. Its cells stay off other rivers
  and off mountains, snow and ice, where a river cannot climb.

Usage: scripts/mend-builtin-maps.py [map files]   (default: every data/maps/*.vdnm)
"""
import collections
import glob
import os
import sys

OCEAN, DEEP, LAKE, ICE, MOUNTAIN, SNOW = 0, 1, 10, 9, 7, 12


def step(x, z, d, w):
    odd = z & 1
    dx, dz = [(1 if odd else 0, 1), (1, 0), (1 if odd else 0, -1),
              (0 if odd else -1, -1), (-1, 0), (0 if odd else -1, 1)][d]
    return (x + dx) % w, z + dz


def neighbours(c, w, h):
    for d in range(6):
        n = step(c[0], c[1], d, w)
        if 0 <= n[1] < h:
            yield d, n


class MapFile:
    def __init__(self, path):
        self.path = path
        self.lines = open(path).read().split('\n')
        n = int(self.lines[1])
        self.w, self.h = map(int, self.lines[2].split(';'))
        self.biome = {}
        self.island_of = {}
        self.islands = []
        for i in range(n):
            e = self.lines[3 + i].split(';')[1:-1]
            cells = []
            for j in range(0, len(e), 3):
                c = (int(e[j + 1]), int(e[j + 2]))
                self.biome[c] = int(e[j])
                self.island_of[c] = i
                cells.append(c)
            self.islands.append(cells)
        k = 3 + n
        assert self.lines[k] == 'Ice'
        ice = self.lines[k + 1].split(';')[:-1]
        for j in range(0, len(ice), 2):
            self.biome[(int(ice[j]), int(ice[j + 1]))] = ICE
        self.res_line = self.lines.index('Resources') + 1
        self.resources = self.lines[self.res_line].split(';')[:-1]
        self.rivers = []
        if 'Rivers' in self.lines:
            a, b = self.lines.index('Rivers'), self.lines.index('EndRivers')
            for line in self.lines[a + 1:b]:
                e = list(map(int, line.split(';')))
                c = (e[0], e[1])
                cells = [c]
                for d in e[2:]:
                    c = step(c[0], c[1], d, self.w)
                    cells.append(c)
                self.rivers.append(cells)
        self.starts = set()
        if 'StartingPoints' in self.lines:
            e = self.lines[self.lines.index('StartingPoints') + 1].split(';')
            for j in range(0, len(e), 2):
                self.starts.add((int(e[j]), int(e[j + 1])))

    def b(self, c):
        return self.biome.get(c, OCEAN)

    def is_sea(self, c):
        return self.b(c) in (OCEAN, DEEP, ICE)

    def sea_regions(self):
        seen, regions = set(), []
        for z in range(self.h):
            for x in range(self.w):
                c = (x, z)
                if c in seen or not self.is_sea(c):
                    continue
                comp, queue = [], collections.deque([c])
                seen.add(c)
                while queue:
                    q = queue.popleft()
                    comp.append(q)
                    for _, n in neighbours(q, self.w, self.h):
                        if n not in seen and self.is_sea(n):
                            seen.add(n)
                            queue.append(n)
                regions.append(comp)
        return regions

    def open_straits(self):
        river_cells = {c for r in self.rivers for c in r}
        opened = 0
        while True:
            closed = [r for r in self.sea_regions() if all(0 < c[1] < self.h - 1 for c in r)]
            if not closed:
                return opened
            region = set(closed[0])
            # Breadth first through land from the closed sea to any other sea.
            prev = {c: None for c in region}
            queue = collections.deque(sorted(region))
            end = None
            while queue and end is None:
                q = queue.popleft()
                for _, n in neighbours(q, self.w, self.h):
                    if n in prev:
                        continue
                    if self.is_sea(n):
                        end = q
                        break
                    if n in river_cells or n in self.starts or self.b(n) in (LAKE,):
                        continue
                    prev[n] = q
                    queue.append(n)
            assert end is not None, self.path
            c = end
            while c not in region:
                self.set_sea(c)
                opened += 1
                c = prev[c]

    def set_sea(self, c):
        del self.biome[c]
        self.islands[self.island_of.pop(c)].remove(c)
        self.resources[c[1] * self.w + c[0]] = '0'

    def mend_rivers(self):
        mended = 0
        for i, river in enumerate(self.rivers):
            index = {c: k for k, c in enumerate(river)}
            coiled = any(abs(index[n] - k) > 1 for k, c in enumerate(river)
                         for _, n in neighbours(c, self.w, self.h) if n in index)
            if not coiled:
                continue
            others = {c for j, r in enumerate(self.rivers) if j != i for c in r}
            band = set(river)
            for c in river:
                band.update(n for _, n in neighbours(c, self.w, self.h))
            source, mouth = river[0], river[-1]
            own = set(river)
            ok = lambda c: (c in band and c not in others and not self.is_sea(c) and self.b(c) != LAKE
                            and (c in own or self.b(c) not in (MOUNTAIN, SNOW, ICE)))
            prev = {source: None}
            queue = collections.deque([source])
            while queue and mouth not in prev:
                q = queue.popleft()
                for _, n in neighbours(q, self.w, self.h):
                    if n in prev:
                        continue
                    if n == mouth or ok(n):
                        prev[n] = q
                        if n != mouth:
                            queue.append(n)
            assert mouth in prev, (self.path, source)
            path, c = [], mouth
            while c is not None:
                path.append(c)
                c = prev[c]
            self.rivers[i] = path[::-1]
            mended += 1
        return mended

    def write(self):
        out = self.lines[:2]
        kept = [cells for cells in self.islands if cells]
        out[1] = str(len(kept))
        out.append(self.lines[2])
        for cells in kept:
            cells.sort(key=lambda c: (c[1], c[0]))
            out.append(str(len(cells)) + ';' + ''.join(
                '%d;%d;%d;' % (self.biome[c], c[0], c[1]) for c in cells))
        rest = self.lines[3 + len(self.islands):]
        rest[rest.index('Resources') + 1] = ';'.join(self.resources) + ';'
        if 'Rivers' in rest:
            a, b = rest.index('Rivers'), rest.index('EndRivers')
            lines = []
            for r in sorted(self.rivers, key=lambda r: (r[0][1], r[0][0])):
                dirs = []
                for p, q in zip(r, r[1:]):
                    dirs.append(next(d for d, n in neighbours(p, self.w, self.h) if n == q))
                lines.append(';'.join(map(str, [r[0][0], r[0][1]] + dirs)))
            rest[a + 1:b] = lines
        out += rest
        tmp = self.path + '.tmp'
        with open(tmp, 'w') as f:
            f.write('\n'.join(out))
        os.replace(tmp, self.path)


def main(paths):
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'data', 'maps')
    for path in paths or sorted(glob.glob(os.path.join(root, '*.vdnm'))):
        m = MapFile(path)
        straits = m.open_straits()
        rivers = m.mend_rivers()
        m.write()
        print('%s: %d strait cells opened, %d rivers redrawn' % (os.path.basename(path), straits, rivers))


if __name__ == '__main__':
    main(sys.argv[1:])
