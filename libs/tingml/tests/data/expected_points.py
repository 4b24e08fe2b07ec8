#!/usr/bin/env python3
"""Expected points of JPGIS DEM tiles, computed independently of the importer:
cell centres from the grid header, projected with cs2cs.

usage: expected_points.py STEP "LONLAT_DEF" "PLANE_DEF" [xmin ymin xmax ymax] -- FILE...
Prints "x y z" per point."""
import math
import subprocess
import sys
import xml.etree.ElementTree as ET

GML = "{http://www.opengis.net/gml/3.2}"
# The test tiles declare a namespace of their own: the importer goes by element
# names, not by namespace URIs.
FGD = "{urn:kelpa:test:fgd-dem}"


def cs2cs(src, dst, pairs, inverse=False):
    args = ["cs2cs", "-f", "%.12f"] + src.split() + ["+type=crs", "+to"] + dst.split() + ["+type=crs"]
    if inverse:
        args = ["cs2cs", "-f", "%.12f"] + dst.split() + ["+type=crs", "+to"] + src.split() + ["+type=crs"]
    text = "".join("%.15f %.15f\n" % p for p in pairs)
    out = subprocess.run(args, input=text, capture_output=True, text=True, check=True).stdout
    return [tuple(float(v) for v in line.split()[:2]) for line in out.splitlines()]


def cells(path, step, window):
    cov = ET.parse(path).getroot().find(FGD + "DEM").find(FGD + "coverage")
    env = cov.find(GML + "boundedBy").find(GML + "Envelope")
    lat_min, lon_min = map(float, env.find(GML + "lowerCorner").text.split())
    lat_max, lon_max = map(float, env.find(GML + "upperCorner").text.split())
    genv = cov.find(GML + "gridDomain").find(GML + "Grid").find(GML + "limits").find(GML + "GridEnvelope")
    c0, r0 = map(int, genv.find(GML + "low").text.split())
    c1, r1 = map(int, genv.find(GML + "high").text.split())
    sc, sr = map(int, cov.find(GML + "coverageFunction").find(GML + "GridFunction").find(GML + "startPoint").text.split())
    tuples = [t for t in cov.find(GML + "rangeSet").find(GML + "DataBlock").find(GML + "tupleList").text.splitlines() if t.strip()]
    d_lon = (lon_max - lon_min) / (c1 - c0 + 1)
    d_lat = (lat_max - lat_min) / (r1 - r0 + 1)
    order = [(r, c) for r in range(r0, r1 + 1) for c in range(c0, c1 + 1) if (r, c) >= (sr, sc)]
    for (r, c), t in zip(order, tuples):
        text = t.split(",")[1]
        if "-9999." in text or c % step or r % step:
            continue
        lon = (c - c0 + 0.5) * d_lon + lon_min
        lat = (r1 - r + 0.5) * d_lat + lat_min
        if window and not (window[0] <= lon < window[2] and window[1] < lat <= window[3]):
            continue
        yield lon, lat, float(text)


def main():
    args = sys.argv[1:]
    files = args[args.index("--") + 1:]
    head = args[:args.index("--")]
    step, src, dst = int(head[0]), head[1], head[2]
    window = None
    if len(head) == 7:
        (lon1, lat1), (lon2, lat2) = cs2cs(src, dst, [tuple(map(float, head[3:5])), tuple(map(float, head[5:7]))],
                                           inverse=True)
        window = (lon1, lat1, lon2, lat2)
    points = [p for f in files for p in cells(f, step, window)]
    for (x, y), (_, _, z) in zip(cs2cs(src, dst, [(p[0], p[1]) for p in points]), points):
        print("%.9f %.9f %.6f" % (x, y, z))


main()
