#!/usr/bin/python3
"""Packs the files the page fetches after its first frame into one data file.

    make_later_data.py --out build/web/pomu-plus-later.data \\
        --add Resources@/Resources --skip '/Resources/top/*' \\
        --add build/page-fonts@/fonts

Each --add names a file or a folder (taken whole) and where it goes in the
page's file system; --skip leaves out the files of an added folder whose
place matches the pattern (a file added by name is always kept). The file
holds a 4-byte little-endian length, that many bytes of UTF-8 JSON, a list of
[place, size] pairs in order, then the files' bytes one after the other
(packaging/web/LaterFiles.pre.js reads it).
"""

import argparse
import fnmatch
import json
import os
import struct
import sys


def gather(adds, skips):
    files = {}
    for entry in adds:
        source, sep, place = entry.partition("@")
        if not sep or not place.startswith("/"):
            sys.exit(f"make_later_data: --add {entry}: expected SOURCE@/PLACE")
        if os.path.isfile(source):
            files[place] = source
            continue
        if not os.path.isdir(source):
            sys.exit(f"make_later_data: --add {entry}: no such file or folder")
        for root, dirs, names in os.walk(source):
            dirs.sort()
            for name in sorted(names):
                path = os.path.join(root, name)
                inside = place.rstrip("/") + "/" + os.path.relpath(path, source).replace(os.sep, "/")
                if any(fnmatch.fnmatchcase(inside, pattern) for pattern in skips):
                    continue
                files.setdefault(inside, path)
    return sorted(files.items())


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", required=True, help="the data file to write")
    parser.add_argument("--add", action="append", default=[], help="SOURCE@/PLACE, a file or a folder")
    parser.add_argument("--skip", action="append", default=[], help="a pattern of places an added folder leaves out")
    args = parser.parse_args()

    files = gather(args.add, args.skip)
    bodies = []
    for _, source in files:
        with open(source, "rb") as f:
            bodies.append(f.read())
    index = json.dumps([[place, len(body)] for (place, _), body in zip(files, bodies)],
                       ensure_ascii=False, separators=(",", ":")).encode()
    data = struct.pack("<I", len(index)) + index + b"".join(bodies)
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    with open(args.out + ".tmp", "wb") as f:
        f.write(data)
    os.replace(args.out + ".tmp", args.out)
    print(f"make_later_data: {len(files)} files, {len(data)} bytes in {args.out}")


if __name__ == "__main__":
    main()
