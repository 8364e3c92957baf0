#!/usr/bin/env python3
"""Draws the program's icon (resources/icons/hicolor/<n>x<n>/apps/vxterminal.png) from code.

A dark red tile with rounded corners and a rising white price line, at the sizes the
desktop's icon theme uses. The program shows it on its windows and the tray; the
desktop entry names it. Run from anywhere:
    python3 tools/app_icon/generate.py
and commit the pictures it writes. Only the standard library is used.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from png import write_png  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "icons", "hicolor")
SIZES = [16, 24, 32, 48, 64, 128, 256]
TILE = (170, 30, 40)
LINE = (255, 255, 255)
# The price line through these points (fractions of the tile), left to right.
POINTS = [(0.15, 0.75), (0.4, 0.5), (0.6, 0.62), (0.85, 0.25)]
SAMPLES = 4  # per axis: each pixel is the mean of 16 points, so edges are smooth


def distance_to_line(x, y, s):
    best = 1e9
    for (ax, ay), (bx, by) in zip(POINTS, POINTS[1:]):
        ax, ay, bx, by = ax * s, ay * s, bx * s, by * s
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        best = min(best, math.hypot(x - ax - t * dx, y - ay - t * dy))
    return best


def icon(size):
    s = float(size)
    radius = s * 0.18
    half_width = max(1.0, s / 14.0)

    def sample(cx, cy):
        """(inside the tile, on the line) at one point."""
        qx = max(radius - cx, cx - (s - radius), 0.0)
        qy = max(radius - cy, cy - (s - radius), 0.0)
        if math.hypot(qx, qy) > radius:
            return False, False
        return True, distance_to_line(cx, cy, s) < half_width

    def pixel(x, y):
        tile = line = 0
        for i in range(SAMPLES):
            for j in range(SAMPLES):
                inside, on = sample(x + (i + 0.5) / SAMPLES, y + (j + 0.5) / SAMPLES)
                tile += inside
                line += on
        n = SAMPLES * SAMPLES
        if tile == 0:
            return (0, 0, 0, 0)
        t = line / tile  # share of the covered part that is line
        rgb = tuple(int(round(TILE[k] + (LINE[k] - TILE[k]) * t)) for k in range(3))
        return rgb + (int(round(255 * tile / n)),)

    return pixel


def main():
    for size in SIZES:
        path = os.path.join(ROOT, "%dx%d" % (size, size), "apps", "vxterminal.png")
        write_png(path, size, size, icon(size))


if __name__ == "__main__":
    main()
