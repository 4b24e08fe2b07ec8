"""Checks a LandXML TIN surface written by the grid exporter and prints
"points faces area": ids run 1..N, texts are "y x z" with three decimals,
faces refer to valid ids; area is the plan area of the faces.
Usage: check_landxml.py FILE"""
import re
import sys
import xml.etree.ElementTree as ET

ns = {"lx": "http://www.landxml.org/schema/LandXML-1.2"}
root = ET.parse(sys.argv[1]).getroot()
points = {}
for i, p in enumerate(root.findall(".//lx:Pnts/lx:P", ns), start=1):
    assert int(p.get("id")) == i, ("id", p.get("id"), i)
    assert re.fullmatch(r"-?\d+\.\d{3} -?\d+\.\d{3} -?\d+\.\d{3}", p.text), p.text
    y, x, z = map(float, p.text.split())
    points[i] = (x, y, z)
area = 0.0
faces = root.findall(".//lx:Faces/lx:F", ns)
for f in faces:
    a, b, c = (points[int(v)] for v in f.text.split())
    area += abs((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1])) / 2
print(len(points), len(faces), "%.6f" % area)
