"""Writes the terrain of the tinthin and landforge examples: a valley of
1 km by 700 m with a meandering river, its hillsides and a few knolls.

- relief.stl: the surface on a 10 m grid as a binary STL (two facets per
  cell), for tinthin_cli and for the editor's edit mode;
- survey.tpo: a survey of the same valley as a text point file (x y z per
  line): a frame of points along the edge every 50 m, both river banks
  every 20 m and scattered points between them;
- left-bank.bln, right-bank.bln: the two banks as breaklines, each the ids
  of its points in survey.tpo (the id of a point is its line number from 0).

The surface and the survey are the same on every run (fixed seed).
usage: make_terrain.py [FOLDER]
"""
import math
import os
import random
import struct
import sys

WIDTH, HEIGHT, STEP = 1000.0, 700.0, 10.0
KNOLLS = [(180.0, 580.0, 12.0, 90.0), (720.0, 120.0, 9.0, 70.0), (870.0, 610.0, 14.0, 110.0), (430.0, 90.0, 6.0, 60.0)]


def river_y(x):
    """The river's middle line: it winds across the valley floor."""
    return 350.0 + 90.0 * math.sin(2.0 * math.pi * x / 650.0) + 25.0 * math.sin(2.0 * math.pi * x / 230.0 + 1.0)


def elevation(x, y):
    d = abs(y - river_y(x))
    floor = 40.0 - 0.006 * x  # the valley falls towards x = 1 km
    sides = 0.0004 * max(0.0, d - 60.0) ** 2  # hillsides beyond the floodplain
    channel = -2.5 * max(0.0, 1.0 - (d / 15.0) ** 2)  # the river bed, 30 m wide
    knolls = sum(h * math.exp(-((x - kx) ** 2 + (y - ky) ** 2) / r**2) for kx, ky, h, r in KNOLLS)
    relief = 0.8 * math.sin(x / 37.0) * math.cos(y / 53.0) + 0.5 * math.sin((x + 2.0 * y) / 71.0)
    return floor + sides + channel + knolls + relief * min(1.0, d / 60.0)


def write_stl(path):
    nx, ny = int(WIDTH / STEP) + 1, int(HEIGHT / STEP) + 1
    z = [[elevation(i * STEP, j * STEP) for j in range(ny)] for i in range(nx)]
    facets = []
    for i in range(nx - 1):
        for j in range(ny - 1):
            a = (i * STEP, j * STEP, z[i][j])
            b = ((i + 1) * STEP, j * STEP, z[i + 1][j])
            c = ((i + 1) * STEP, (j + 1) * STEP, z[i + 1][j + 1])
            d = (i * STEP, (j + 1) * STEP, z[i][j + 1])
            facets += [(a, b, c), (a, c, d)]
    with open(path, "wb") as f:
        f.write(b"Kelpa example valley, 10 m grid".ljust(80, b" "))
        f.write(struct.pack("<I", len(facets)))
        for p, q, r in facets:
            u = [q[k] - p[k] for k in range(3)]
            v = [r[k] - p[k] for k in range(3)]
            n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
            length = math.sqrt(sum(c * c for c in n))
            f.write(struct.pack("<12fH", *[c / length for c in n], *p, *q, *r, 0))


def write_survey(folder):
    rng = random.Random(93)
    points = []
    for k in range(int(WIDTH / 50.0)):  # the frame, counter-clockwise
        points.append((k * 50.0, 0.0))
    for k in range(int(HEIGHT / 50.0)):
        points.append((WIDTH, k * 50.0))
    for k in range(int(WIDTH / 50.0)):
        points.append((WIDTH - k * 50.0, HEIGHT))
    for k in range(int(HEIGHT / 50.0)):
        points.append((0.0, HEIGHT - k * 50.0))
    banks = {}
    for side, offset in (("left-bank", 15.0), ("right-bank", -15.0)):
        ids = []
        for k in range(1, int(WIDTH / 20.0)):
            x = k * 20.0
            ids.append(len(points))
            points.append((x, river_y(x) + offset))
        banks[side] = ids
    while len(points) < 900:  # scattered points, kept off the frame and the river
        x, y = rng.uniform(15.0, WIDTH - 15.0), rng.uniform(15.0, HEIGHT - 15.0)
        if abs(y - river_y(x)) > 20.0:
            points.append((x, y))
    with open(os.path.join(folder, "survey.tpo"), "w") as f:
        for x, y in points:
            f.write("%.2f %.2f %.3f\n" % (x, y, elevation(x, y)))
    for side, ids in banks.items():
        with open(os.path.join(folder, side + ".bln"), "w") as f:
            f.write("".join("%d\n" % i for i in ids))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    write_stl(os.path.join(folder, "relief.stl"))
    write_survey(folder)


if __name__ == "__main__":
    main()
