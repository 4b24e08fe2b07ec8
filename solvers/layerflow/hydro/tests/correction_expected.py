#!/usr/bin/python3
"""The velocity correction of the pressure option worked out with numpy from
the raw mesh coordinates: one Jacobi sweep of the Poisson equation of a
potential phi for the divergence of the layer velocities, its gradient added
to the velocities, the pressure lowered by density / DT phi.

Reads the state that VelocityCorrectionTest writes (argument 1) and prints
"n k u v p" for every node layer.
"""
import sys

import numpy as np


def main(path):
    lines = [l.split() for l in open(path) if l.strip()]
    nnode, nlayer, ntri = int(lines[0][0]), int(lines[0][1]), int(lines[0][2])
    dt = float(lines[0][3])
    row = 1
    x = np.zeros(nnode + 1)
    y = np.zeros(nnode + 1)
    nl = np.zeros(nnode + 1, dtype=int)
    surf = np.zeros(nnode + 1)
    U, V, W, H, R, P = (np.zeros((nnode + 1, nlayer + 1)) for _ in range(6))
    active = np.zeros((nnode + 1, nlayer + 1), dtype=int)
    for n in range(1, nnode + 1):
        f = lines[row]
        row += 1
        x[n], y[n], nl[n], surf[n] = float(f[0]), float(f[1]), int(f[2]), float(f[3])
        for k in range(1, nlayer + 1):
            g = [float(v) for v in f[4 + 7 * (k - 1): 11 + 7 * (k - 1)]]
            U[n, k], V[n, k], W[n, k], H[n, k], R[n, k], active[n, k], P[n, k] = g[0], g[1], g[2], g[3], g[4], int(g[5]), g[6]
    tris = []
    for _ in range(ntri):
        f = lines[row]
        row += 1
        tris.append(([int(f[0]), int(f[1]), int(f[2])], int(f[3])))
    held = set()
    for f in lines[row:]:
        held.add((int(f[0]), int(f[1])))

    def geometry(t):
        (a, b, c) = t
        area = 0.5 * ((x[b] - x[a]) * (y[c] - y[a]) - (x[c] - x[a]) * (y[b] - y[a]))
        gx = np.array([y[b] - y[c], y[c] - y[a], y[a] - y[b]]) / (2.0 * area)
        gy = np.array([x[c] - x[b], x[a] - x[c], x[b] - x[a]]) / (2.0 * area)
        return area, gx, gy

    dwdz = np.zeros((nnode + 1, nlayer + 1))
    for n in range(1, nnode + 1):
        for k in range(1, nl[n] + 1):
            upper = surf[n] if k == 1 else W[n, k - 1]
            dwdz[n, k] = 0.0 if H[n, k] == 0.0 else (upper - W[n, k]) / H[n, k]

    def velocities(t, k):
        u = np.array([U[n, k] if k <= nl[n] else 0.0 for n in t])
        v = np.array([V[n, k] if k <= nl[n] else 0.0 for n in t])
        return u, v

    def divergence(t, k):
        area, gx, gy = geometry(t)
        u, v = velocities(t, k)
        return u @ gx + v @ gy + np.mean([dwdz[n, k] for n in t])

    num = np.zeros((nnode + 1, nlayer + 1))
    diag = np.zeros((nnode + 1, nlayer + 1))
    lumped = np.zeros((nnode + 1, nlayer + 1))
    for t, L in tris:
        area, gx, gy = geometry(t)
        for k in range(1, L + 1):
            d = divergence(t, k)
            for j, n in enumerate(t):
                num[n, k] += area / 3.0 * d
                diag[n, k] += area * (gx[j] ** 2 + gy[j] ** 2)
                lumped[n, k] += area / 3.0

    def kept(n, k):
        return k <= nl[n] and active[n, k] == 1 and lumped[n, k] != 0.0

    phi = np.zeros((nnode + 1, nlayer + 1))
    for n in range(1, nnode + 1):
        for k in range(1, nlayer + 1):
            if kept(n, k) and (n, k) not in held:
                phi[n, k] = num[n, k] / diag[n, k]
    cu = np.zeros((nnode + 1, nlayer + 1))
    cv = np.zeros((nnode + 1, nlayer + 1))
    for t, L in tris:
        area, gx, gy = geometry(t)
        for k in range(1, L + 1):
            f = np.array([phi[n, k] for n in t])
            for n in t:
                cu[n, k] += area / 3.0 * (f @ gx)
                cv[n, k] += area / 3.0 * (f @ gy)
    Un, Vn, Pn = U.copy(), V.copy(), P.copy()
    for n in range(1, nnode + 1):
        for k in range(1, nlayer + 1):
            if (n, k) in held:
                Pn[n, k] = 0.0
                if k > nl[n]:
                    Un[n, k] = Vn[n, k] = 0.0
                continue
            if k > nl[n]:
                continue
            Pn[n, k] = P[n, k] - R[n, k] / dt * phi[n, k]
            if kept(n, k):
                Un[n, k] = U[n, k] + cu[n, k] / lumped[n, k]
                Vn[n, k] = V[n, k] + cv[n, k] / lumped[n, k]
    for n in range(1, nnode + 1):
        for k in range(1, nlayer + 1):
            print(n, k, repr(Un[n, k]), repr(Vn[n, k]), repr(Pn[n, k]))


if __name__ == "__main__":
    main(sys.argv[1])
