#!/usr/bin/python3
"""Writes Resources/data/stage_curve.json: how many drops clear each built-in
stage (1 to 50) on the grids the editor's Prove plays: solve's full grid and
the page's one-thread grid (every fourth x and lift time). The editor sets a
player's stage beside this curve ("about as hard as stage 23").

usage: make_stage_curve.py PATH/TO/pomu-stages [--jobs N]
"""

import json
import os
import subprocess
import sys
import tempfile

# The grids Prove plays: (x step, lift step); sizes 0-2, lifts to 8 s, 30 s limit.
GRIDS = [(8, 0.1), (32, 0.4)]


def solve(tool, x_step, at_step, jobs):
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "solve.json")
        subprocess.run([tool, "solve", *map(str, range(1, 51)), "--x-step", str(x_step), "--at-step", str(at_step),
                        "--jobs", str(jobs), "--json", out], check=True, stdout=subprocess.DEVNULL)
        with open(out) as f:
            return json.load(f)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    tool = sys.argv[1]
    jobs = int(sys.argv[sys.argv.index("--jobs") + 1]) if "--jobs" in sys.argv else os.cpu_count()
    grids = []
    for x_step, at_step in GRIDS:
        report = solve(tool, x_step, at_step, jobs)
        tried = {s["tried"] for s in report["stages"]}
        if len(tried) != 1:
            sys.exit("the stages were tried on different grids")
        grids.append({"sizes": [0, 1, 2], "xStep": report["grid"]["xStep"], "atStep": report["grid"]["atStep"],
                      "atMax": report["grid"]["atMax"], "limit": report["grid"]["limit"], "tried": tried.pop(),
                      "cleared": [s["cleared"] for s in report["stages"]]})
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    with open(os.path.join(root, "Resources", "data", "stage_curve.json"), "w") as f:
        json.dump({"grids": grids}, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
