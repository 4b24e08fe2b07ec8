#!/usr/bin/env python3
"""Draws the logo images logo_40.png, logo_80.png and logo_160.png (RGBA).

A disc with a sky that darkens downwards, a sun at the upper left, a wave
and deep water below it; outside the disc the image is transparent. Every
pixel is either fully opaque or fully transparent.
Usage: draw_logo.py [output folder]
"""
import math
import os
import struct
import sys
import zlib


def pixel(x, y, size):
    c = (size - 1) / 2.0
    u, v = (x - c) / (size / 2.0), (y - c) / (size / 2.0)  # -1 .. 1, v down
    if u * u + v * v > 0.94:
        return (0, 0, 0, 0)
    if u * u + v * v > 0.80:
        return (20, 40, 90, 255)  # rim
    wave = 0.12 * math.sin(u * math.pi * 1.5) + 0.15
    if abs(v - wave) < 0.08:
        return (250, 250, 250, 255)
    if v > wave:
        return (10, int(60 + 60 * (1 - v)), 140, 255)
    if (u + 0.35) ** 2 + (v + 0.35) ** 2 < 0.04:
        return (250, 170, 30, 255)  # sun
    return (int(120 + 80 * (v + 1) / 2), int(190 + 40 * (v + 1) / 2), 240, 255)


def png(size):
    rows = b""
    for y in range(size):
        rows += b"\x00" + b"".join(struct.pack("4B", *pixel(x, y, size)) for x in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for size in (40, 80, 160):
        with open(os.path.join(folder, "logo_%d.png" % size), "wb") as f:
            f.write(png(size))


if __name__ == "__main__":
    main()
