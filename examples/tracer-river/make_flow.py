"""Writes the tracer example's two case descriptions for umbo_casebuilder:

- flow.txt: the stored results of a 2D flow solver on a structured grid, a
  steady flow down a winding river 1.2 km long and 60 m wide (61 x 9 nodes,
  i along the river from its head at x = 0, j across it). The depth is 2 m
  on the middle line and 0.8 m at the banks; the water moves along the
  river at 1 m/s on the middle line and 0.2 m/s at the banks. Four
  results, 5 minutes apart.
- project.txt: the tracer run on it: tracers released at the head across
  the river every 20 s over the first minute, followed for 15 minutes in
  1-second steps, their positions written every 100 s. The program's clock
  of the release starts at the end of the first flow interval (300 s), so
  the release window is 0 to 360 s.

usage: make_flow.py FOLDER
"""
import math
import os
import sys

LENGTH, WIDTH = 1200.0, 60.0
NI, NJ = 61, 9
TIMES = [0.0, 300.0, 600.0, 900.0]


def centre(s):
    """Point and unit direction of the river's middle line at x = s."""
    y = 40.0 * math.sin(2.0 * math.pi * s / 600.0)
    slope = 40.0 * 2.0 * math.pi / 600.0 * math.cos(2.0 * math.pi * s / 600.0)
    norm = math.hypot(1.0, slope)
    return s, y, 1.0 / norm, slope / norm


def nodes():
    """(x, y, depth, u, v) of every node, i fastest."""
    out = []
    for j in range(NJ):
        eta = j / (NJ - 1)  # 0 at the right bank, 1 at the left
        across = (2.0 * eta - 1.0) ** 2  # 0 on the middle line, 1 at the banks
        for i in range(NI):
            x, y, tx, ty = centre(i * LENGTH / (NI - 1))
            n = (eta - 0.5) * WIDTH
            speed = 1.0 - 0.8 * across
            out.append((x - ty * n, y + tx * n, 2.0 - 1.2 * across, speed * tx, speed * ty))
    return out


def column(name, values):
    return '  node "%s"\n' % name + "".join("    %.6f\n" % v for v in values)


def main():
    folder = sys.argv[1]
    grid = nodes()
    grid_text = "grid2d %d %d\n" % (NI, NJ) + "".join("  %.3f %.3f\n" % (p[0], p[1]) for p in grid)
    with open(os.path.join(folder, "flow.txt"), "w") as f:
        f.write("# A steady flow down a winding river (written by make_flow.py).\n" + grid_text)
        for t in TIMES:
            f.write("solution %g\n" % t)
            f.write(column("Depth", [p[2] for p in grid]))
            f.write(column("Elevation", [-p[2] for p in grid]))
            f.write(column("VelocityX", [p[3] for p in grid]))
            f.write(column("VelocityY", [p[4] for p in grid]))
            f.write("end\n")
    with open(os.path.join(folder, "project.txt"), "w") as f:
        f.write(PROJECT + grid_text)


PROJECT = """\
# Tracers released at the head of the river (written by make_flow.py).
string inputfile flow.cgn
real ddt 1
integer moi 3
real end_time 900
integer j_flow 0
real spread_start 0
real spread_end 360
real spread_interval 20
integer j_spread 1
integer maxTracerNumber 1000
integer maxNumberInCell 100
real xi_1 0.01
real xi_2 0.01
real d_trace_xi 0.1
real eta_1 0.1
real eta_2 0.9
real d_trace_eta 0.1
"""

if __name__ == "__main__":
    main()
