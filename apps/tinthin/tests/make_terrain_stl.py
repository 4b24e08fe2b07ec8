"""Writes a binary STL of z = 10 sin(x/50) cos(y/50) over a 1 km square,
two facets per cell of an n by n grid: make_terrain_stl.py PATH N"""
import sys

import numpy as np

path, n = sys.argv[1], int(sys.argv[2])
s = np.linspace(0.0, 1000.0, n + 1)
x, y = np.meshgrid(s, s, indexing="ij")
p = np.stack([x, y, 10 * np.sin(x / 50) * np.cos(y / 50)], axis=-1)
a, b, c, d = p[:-1, :-1], p[1:, :-1], p[1:, 1:], p[:-1, 1:]
corners = np.concatenate([np.stack([a, b, c], -2).reshape(-1, 3, 3), np.stack([a, c, d], -2).reshape(-1, 3, 3)])
normals = np.cross(corners[:, 1] - corners[:, 0], corners[:, 2] - corners[:, 0])
normals /= np.linalg.norm(normals, axis=1)[:, None]
records = np.zeros(len(corners), dtype=[("normal", "<f4", 3), ("corners", "<f4", (3, 3)), ("attribute", "<u2")])
records["normal"] = normals
records["corners"] = corners
with open(path, "wb") as f:
    f.write(b"terrain".ljust(80, b" "))
    f.write(np.uint32(len(records)).tobytes())
    f.write(records.tobytes())
