#!/usr/bin/env python3
"""Checks that the game's folders include each other one way only.

Reads every #include "..." line of the .h and .cpp files under src/ and fails,
naming the file, the line and the include, on an arrow that runs upward (a
lower folder including a higher one) or between two screens. The programs
given after it (app/, web/, tools/) stand side by side above all of src/: each
may include the game's folders and its own files, never another program's.
The stage service (server/, after --server) includes its own files and only
the rules below services/: text/, stagedoc/, layout/ and play/, so that it
plays proofs with no screen, save data or host behind them.
The folders, from the bottom up:

    text/         the text helpers every layer uses (splitting, the string table)
    stagedoc/     stage documents and level files
    layout/       where the field lies on the window (its scale and margins)
    play/         an attempt's rules as data in field units, and playing drops
    services/     save data, energy, sound, settings, the server client, trace, host
    overlays/     the alert, the loading overlay and the widgets they share
    solving/      the solve grid: drops played on worker threads, the clear map
    screens/X/    one folder per screen; a screen never includes another screen
    navigation/   the one module that knows every screen (screens include its header)
    startup/      start-up and the lifecycle

Engine headers ("engine/...") may be included from anywhere.

    check_include_arrows.py SRC_DIR [PROGRAM_DIR...] [--server SERVER_DIR]
"""
import pathlib
import re
import sys

RANKS = {"text": 0, "stagedoc": 1, "layout": 2, "play": 3, "services": 4, "overlays": 5, "solving": 6,
         "screens": 7, "navigation": 8, "startup": 9}
NAVIGATION_HEADER = "navigation/Navigation.h"
SERVER_HIGHEST = "play"
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def unit(path):
    """The folder a path under src/ belongs to and its rank: ("screens/game", 5), ("services", 3), …"""
    parts = pathlib.PurePosixPath(path).parts
    if not parts or parts[0] not in RANKS:
        return None
    if parts[0] == "screens":
        return ("screens/" + parts[1] if len(parts) > 2 else "screens", RANKS["screens"])
    return (parts[0], RANKS[parts[0]])


def problem(source, target):
    """Why the include of target from source is not allowed, or None."""
    if target.startswith("engine/"):
        return None
    src_unit, tgt_unit = unit(source), unit(target)
    if tgt_unit is None:
        return "includes a file outside the game's folders"
    if src_unit is None:
        return "lies outside the game's folders"
    if source == NAVIGATION_HEADER and tgt_unit[1] == RANKS["screens"]:
        return "the navigation header is included by every screen, so it may not include one"
    if src_unit[0] == tgt_unit[0]:
        return None
    if target == NAVIGATION_HEADER and src_unit[1] == RANKS["screens"]:
        return None
    if src_unit[1] == tgt_unit[1] == RANKS["screens"]:
        return "one screen includes another (change screens through " + NAVIGATION_HEADER + ")"
    if tgt_unit[1] > src_unit[1]:
        return f"{src_unit[0]}/ lies below {tgt_unit[0]}/ and may not include it"
    return None


def includes(root):
    """Every (file relative to root, line number, included name) under root."""
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        source = path.relative_to(root).as_posix()
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if match:
                yield path, source, number, match.group(1)


def program_problem(path, root, target, others):
    """Why a program's file may not include target, or None."""
    if target.startswith("engine/") or unit(target) is not None:
        return None
    if (path.parent / target).is_file() or (root / target).is_file():
        return None
    for other in others:
        if (other / target).is_file() or any(other.rglob(target)):
            return f"{root.name}/ includes {other.name}/{target}: a program includes no other program's files"
    return "includes a file outside the game's folders and its own program"


def server_problem(path, root, target, programs):
    """Why a file of the stage service may not include target, or None."""
    below = unit(target)
    if below is not None and below[1] > RANKS[SERVER_HIGHEST]:
        return f"{root.name}/ may include src/ up to {SERVER_HIGHEST}/ only, not {below[0]}/"
    return program_problem(path, root, target, programs)


def main(argv):
    args = argv[1:]
    server = None
    if "--server" in args:
        at = args.index("--server")
        if at + 1 >= len(args):
            args = []
        else:
            server = pathlib.Path(args[at + 1])
            del args[at:at + 2]
    if not args:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    root = pathlib.Path(args[0])
    programs = [pathlib.Path(p) for p in args[1:]]
    found = 0
    for _, source, number, target in includes(root):
        why = problem(source, target)
        if why:
            print(f"src/{source}:{number}: #include \"{target}\": {why}")
            found += 1
    for program in programs:
        others = [p for p in programs if p != program]
        for path, source, number, target in includes(program):
            why = program_problem(path, program, target, others)
            if why:
                print(f"{program.name}/{source}:{number}: #include \"{target}\": {why}")
                found += 1
    if server is not None:
        for path, source, number, target in includes(server):
            why = server_problem(path, server, target, programs)
            if why:
                print(f"{server.name}/{source}:{number}: #include \"{target}\": {why}")
                found += 1
    print(f"{found} include arrow(s) against the layering" if found else "include arrows: all one way")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
