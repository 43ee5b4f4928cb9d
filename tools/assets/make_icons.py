#!/usr/bin/python3
"""Draws the desktop icon in the hicolor sizes into packaging/icons/:
the game's three balls (as on the sibling banner) on a black rounded tile,
drawn anew at every size so that each one is crisp. The output is the same
byte for byte on every run.

Usage: make_icons.py
"""

import os

from make_pictures import ball_cluster
from paint import ACCENT, BLACK, ROOT, Art, rgba

SIZES = (48, 64, 128, 256, 512)
OUT = os.path.join(ROOT, "packaging", "icons")


def icon(size):
    """The icon at `size` x `size` pixels."""
    art = Art(size, size)
    s = size / 512
    art.rounded_rect((8 * s, 8 * s, 504 * s, 504 * s), 96 * s, fill=rgba(BLACK),
                     outline=rgba(ACCENT), width=max(1.0, 10 * s))
    ball_cluster(art, 256 * s, 262 * s, 4.6 * s)
    return art


if __name__ == "__main__":
    for size in SIZES:
        path = os.path.join(OUT, "%dx%d" % (size, size), "pomu-plus.png")
        icon(size).save(path)
        print("drew", os.path.relpath(path, ROOT))
