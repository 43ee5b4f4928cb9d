#!/usr/bin/python3
"""Makes the page's icons that the hicolor set lacks, from its pictures:

    make_page_icons.py --icons packaging/icons --out build/web/icons

- maskable.png (640 x 640): the 512-pixel icon on a black square a fifth
  larger, so that a launcher's mask (a circle of 80 % of the side at the
  least) cuts nothing but the black border;
- apple-touch-icon.png (160 x 160): the 128-pixel icon on black, opaque,
  as home screens that round the corners themselves want it.

The icons are placed whole, never scaled, so no resampling is needed: the
output is the same byte for byte on every run.
"""

import argparse
import os
import struct
import sys
import zlib


def read_rgba(path):
    """(width, height, rows of RGBA bytes) of an 8-bit RGBA, non-interlaced PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG file")
    offset, idat, width, height = 8, b"", 0, 0
    while offset < len(data):
        length, kind = struct.unpack(">I4s", data[offset:offset + 8])
        body = data[offset + 8:offset + 8 + length]
        offset += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if (depth, colour, interlace) != (8, 6, 0):
                raise ValueError(path + ": not an 8-bit RGBA PNG without interlacing")
        elif kind == b"IDAT":
            idat += body
    raw, stride, rows, previous, at = zlib.decompress(idat), width * 4, [], bytearray(width * 4), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for x in range(stride):
            left = line[x - 4] if x >= 4 else 0
            up, corner = previous[x], previous[x - 4] if x >= 4 else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(line)
        previous = line
    return width, height, rows


def write_rgba(path, width, rows):
    """Writes rows of RGBA bytes as a PNG."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\0" + bytes(row) for row in rows)
    header = struct.pack(">IIBBBBB", width, len(rows), 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def on_black(icon, side):
    """The icon blended over the middle of an opaque black square of `side` pixels."""
    width, height, rows = icon
    left, top = (side - width) // 2, (side - height) // 2
    out = [bytearray(b"\0\0\0\xff" * side) for _ in range(side)]
    for y, row in enumerate(rows):
        target = out[top + y]
        for x in range(width):
            r, g, b, a = row[4 * x:4 * x + 4]
            at = 4 * (left + x)
            target[at:at + 4] = bytes((r * a // 255, g * a // 255, b * a // 255, 255))
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--icons", required=True, help="the hicolor icon folder (SIZExSIZE/pomu-plus.png)")
    parser.add_argument("--out", required=True, help="the page's icons folder")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    try:
        for source, side, name in ((512, 640, "maskable.png"), (128, 160, "apple-touch-icon.png")):
            icon = read_rgba(os.path.join(args.icons, "%dx%d" % (source, source), "pomu-plus.png"))
            write_rgba(os.path.join(args.out, name), side, on_black(icon, side))
    except (OSError, ValueError, zlib.error) as e:
        print("make_page_icons: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
