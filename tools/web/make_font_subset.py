#!/usr/bin/python3
"""Makes a font that holds exactly the characters of the game's string table.

The game in a web page has no system fonts: the texts drawn in the system
font (the string table's, in every language) need a font inside the page's
data, and a whole CJK font is many megabytes. This keeps only the glyphs of
the characters the string table uses (with --ascii also every printable ASCII
character, for texts the game puts together itself; with --covered-only only
those the font has, for a font that comes before another in the page's list).
The Debian package carries the same cut-down CJK font for systems that have
no CJK font of their own (packaging/Fonts.cmake).

    make_font_subset.py --strings Resources/data/str.plist \
        --font /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc --index 0 \
        --out build/web-cmake/page-fonts/NotoSansCJK.otf

Needs fontTools (Debian's python3-fonttools). Exits with 1 and a message when
the string table cannot be read, or when the font lacks a character.
"""

import argparse
import plistlib
import sys

from fontTools import subset
from fontTools.ttLib import TTFont


def strings_of(value):
    """Every string under a property-list value."""
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for key, item in value.items():
            yield from strings_of(item)
    elif isinstance(value, list):
        for item in value:
            yield from strings_of(item)


def characters(table_path, ascii_too):
    with open(table_path, "rb") as table:
        root = plistlib.load(table)
    chars = {ord(c) for text in strings_of(root) for c in text if c not in "\n\r\t"}
    if ascii_too:
        chars |= set(range(0x20, 0x7F))
    return chars


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--strings", required=True, help="the string table (str.plist)")
    parser.add_argument("--font", required=True, help="the whole font (.ttf, .otf or .ttc)")
    parser.add_argument("--index", type=int, default=0, help="the face within a .ttc (default 0)")
    parser.add_argument("--ascii", action="store_true", help="also every printable ASCII character")
    parser.add_argument("--covered-only", action="store_true",
                        help="leave out the characters the font lacks (a later font of the list draws them)")
    parser.add_argument("--out", required=True, help="the subset font to write")
    args = parser.parse_args()

    try:
        chars = characters(args.strings, args.ascii)
    except (OSError, plistlib.InvalidFileException, ValueError) as e:
        sys.exit(f"make_font_subset: cannot read the string table {args.strings}: {e}")
    font = TTFont(args.font, fontNumber=args.index, lazy=False)
    mapped = font.getBestCmap()
    missing = sorted(c for c in chars if c not in mapped and c != 0x20)
    if args.covered_only:
        chars -= set(missing)
    elif missing:
        listed = " ".join(f"U+{c:04X}" for c in missing[:20])
        sys.exit(f"make_font_subset: {args.font} has no glyph for {len(missing)} characters: {listed}")

    options = subset.Options()
    options.name_IDs = ["*"]  # keep the names and the licence
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.layout_features = ["*"]
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=chars)
    subsetter.subset(font)
    font.save(args.out)
    print(f"make_font_subset: {len(chars)} characters into {args.out}")


if __name__ == "__main__":
    main()
