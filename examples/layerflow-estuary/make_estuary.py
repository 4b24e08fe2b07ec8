"""Writes the estuary example: its mesh (estuary.node, estuary.ele) and its
case description (case.txt) for umbo_casebuilder.

The reach is 10 km long and 300 m wide, the river's head at x = 0, the
mouth at x = 10 km. Its bed falls from 5.5 m below the mean sea level at
the head to 9 m at the mouth along the thalweg (the middle line), 1.5 m
less at the banks. usage: make_estuary.py [FOLDER]
"""
import os
import sys

LENGTH, WIDTH = 10000.0, 300.0
NX, NY = 81, 5  # nodes along and across: 125 m by 75 m


def bed(x, y):
    thalweg = -5.5 - 3.5 * x / LENGTH
    across = (2.0 * y / WIDTH - 1.0) ** 2  # 0 on the middle line, 1 at the banks
    return thalweg + 1.5 * across


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    nodes = [(i * LENGTH / (NX - 1), j * WIDTH / (NY - 1)) for j in range(NY) for i in range(NX)]
    triangles = []
    for j in range(NY - 1):
        for i in range(NX - 1):
            a = j * NX + i + 1
            b, c, d = a + 1, a + NX + 1, a + NX
            triangles += [(a, b, c), (a, c, d)]
    with open(os.path.join(folder, "estuary.node"), "w") as f:
        f.write("%d 2 0 0\n" % len(nodes))
        for n, (x, y) in enumerate(nodes, 1):
            f.write("%d %.1f %.1f\n" % (n, x, y))
    with open(os.path.join(folder, "estuary.ele"), "w") as f:
        f.write("%d 3 0\n" % len(triangles))
        for e, t in enumerate(triangles, 1):
            f.write("%d %d %d %d\n" % (e, t[0], t[1], t[2]))

    head = [j * NX + 1 for j in range(NY)]
    mouth = [j * NX + NX for j in range(NY)]
    beds = [bed(x, y) for x, y in nodes]

    def rows(values):
        return "".join(
            "  " + " ".join("%.3f" % v for v in values[k : k + NX]) + "\n" for k in range(0, len(values), NX)
        )

    with open(os.path.join(folder, "case.txt"), "w") as f:
        f.write(CONDITIONS)
        f.write("# The mesh, the bed and the initial depth (level 0).\nmesh estuary.node estuary.ele\n")
        f.write("node-attribute real Elevation\n" + rows(beds))
        f.write("node-attribute real DEPTH_00\n" + rows([-b for b in beds]))
        f.write(BOUNDARIES.format(head=" ".join(map(str, head)), mouth=" ".join(map(str, mouth))))


CONDITIONS = """\
# A salt-wedge estuary: a reach of 10 km by 300 m in two layers (the upper
# 3 m thick, the lower down to the bed), 5.5 to 9 m deep. The river brings
# 200 m3/s of fresh water at the head (x = 0, reached over the first hour);
# the mouth (x = 10 km) follows a tide of 0.8 m amplitude and 12.42 hours
# (M2) and holds sea water of chlorinity 18 (salinity about 32.5) in the
# lower layer, 12 in the upper. The density model is on; the water starts
# at rest at the mean sea level with brackish water over salt water.
# 15.5 hours (a tidal cycle and a quarter, to high water at the mouth) of
# 3-second steps, results every 30 minutes.
# Written by make_estuary.py.
string TITLE "estuary example"
integer LYER_NUMBER 2
integer ICON_01 1
integer ICON_02 1
real ROUGH_CONST_MN 0.025
real START_TIME 0.0
real DLETA_T 3.0
real END_TIME 55800.0
real UMBO_STR_TIME 0.0
real UMBO_DLT_TIME 1800.0
real LATITUDE 35.0
integer LAY_FRX 0
functional LAY_DEP LAY_NM2 DEP_INT
  1 3.0
  2 1.0
end
functional LAY_MNG LAY_NM4 FRIC_MNG
  1 0.01
end

# Density from temperature and chlorinity, no heat input, no wind.
integer ICON_06 1
integer ICON_14 1
real WIND_MAG 0.0
real WIND_DIR 0.0
integer DEN_INT_P 0
functional LAY_TTT LAY_NM11 TTT_INT SAL_INT
  1 17.0 5.0
  2 15.0 15.0
end
integer IDH_PARA 0
integer IDV_PARA 1
real DEN_RAT_V 0.00001
functional IDH_DEN_H LAY_DEN_H DEN_CO_DH
  1 1.0
  2 1.0
end
real QQS_SURF 0.0
real QCL_SURF 50.0
real QTMP_SURF 18.0
real QSDP_SURF 70.0

"""

BOUNDARIES = """
# The river: 200 m3/s of fresh water at the head.
bc IPON_PARM 1 nodes {head}
bc IPON_PARM 1 integer IPON_IN 3
bc IPON_PARM 1 functional HYDOR_Q HYDRO_TIME HYDRO_QQ
  0 0
  3600 200
  50000 200
end
bc IPON_PARM 1 integer IBCON_06 1
bc IPON_PARM 1 functional TMP_SAL_SET LAY_NM41 TMP_BND SAL_BND
  1 18.0 0.0
  2 18.0 0.0
end

# The sea: an M2 tide of 0.8 m about the mean sea level 0.
bc IPON_PARM 2 nodes {mouth}
bc IPON_PARM 2 integer IPON_IN 1
bc IPON_PARM 2 integer TIDE_COUNT 1
bc IPON_PARM 2 functional TIDAL_C TIDE_NO T_PERIOD AMPLITUDE PHASE_S PHASE_N AVRG_WELE
  1 12.42 0.8 0 0 0
end
bc IPON_PARM 2 integer IBCON_06 1
bc IPON_PARM 2 functional TMP_SAL_SET LAY_NM41 TMP_BND SAL_BND
  1 17.0 12.0
  2 15.0 18.0
end
"""

if __name__ == "__main__":
    main()
