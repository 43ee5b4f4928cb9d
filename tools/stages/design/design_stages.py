#!/usr/bin/python3
"""Designs the built-in stages 3 to 50: generates candidate stages for each
row's theme, measures every candidate's clear rate with `pomu-stages solve` on
a coarse grid of drops, and keeps for each stage the candidate nearest to a
falling curve of target rates. Writes Resources/data/lvlN.csv.

    /usr/bin/python3 tools/stages/design/design_stages.py --tool build/default/tools/pomu-stages [--seed 7] [--stages 5-50]

With --order it designs nothing: it measures stages 5 to 50 on a finer grid
(or takes their rates from `solve --json` reports given with --rates),
sorts the stages of each theme by falling clear rate (5-10, 11-15, 16-20,
21-25, 26-30, 31-50), rewrites the files in that order and prints each row's
average, so a row easier than the one before shows.

The measured rates come from the real game (the tool plays every drop
headless); the final table in docs/stages.md is made with the full grid.
"""
import argparse
import json
import math
import os
import random
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
DATA = os.path.join(ROOT, "Resources", "data")
HEADER = "px,py,mx,my,size"

# Rows of five and their themes (stage 5 joins the wall bounces of 6 to 10).
THEMES = [
    (range(5, 11), "wall"),
    (range(11, 16), "rows"),
    (range(16, 21), "crossing"),
    (range(21, 26), "chain"),
    (range(26, 31), "timing"),
    (range(31, 51), "combo"),
]

# Stages 1 to 4: the tutorial builds 1 and 2 itself; 3 and 4 teach.
FIXED = {
    1: [],
    2: [(5, 0, 0, 0, 5)],
    # slow balls rising straight in one column: hit them before they escape
    3: [(5, 0, 0, -3, 5), (5, 2, 0, -3, 5), (5, 4, 0, -3, 5)],
    # a small cluster: the ball that is hit knocks the others down
    4: [(4, 0, 0, 0, 5), (5, 1, 0, 0, 5), (6, 0, 0, 0, 5), (5, 3, 0, 0, 5)],
}


def theme_of(stage):
    for stages, theme in THEMES:
        if stage in stages:
            return theme
    raise ValueError(stage)


class Stage:
    def __init__(self):
        self.balls = []
        self.cells = set()

    def add(self, px, py, mx, my, size=5):
        if not (1 <= px <= 9 and 0 <= py <= 8) or (px, py) in self.cells:
            return False
        self.cells.add((px, py))
        self.balls.append((px, py, mx, my, size))
        return True

    def text(self):
        return HEADER + "\n" + "".join("%d,%d,%d,%d,%d\n" % b for b in self.balls)


def gen_wall(rng, s, n):
    for _ in range(n):
        px = rng.choice([1, 2, 8, 9, 3, 7, 5])
        mx = rng.choice([4, 5, 6, 7, 8, 10]) * (1 if px <= 5 else -1)
        s.add(px, rng.randint(0, 6), mx, rng.randint(-2, 2), rng.choice([5, 5, 5, 3, 7]))


def gen_rows(rng, s, n):
    rows = rng.sample(range(0, 8), 2)
    speeds = [rng.randint(-4, -2), rng.randint(2, 7)]
    per = max(1, n // 2)
    for row, my in zip(rows, speeds):
        start = rng.randint(1, 10 - per)
        for i in range(per):
            s.add(start + i, row, 0, my, 5)


def gen_crossing(rng, s, n):
    for _ in range(max(1, n // 2)):
        c = rng.randint(3, 7)
        d = rng.randint(1, min(c - 1, 9 - c, 3))
        m = rng.randint(2, 6)
        py = rng.randint(0, 6)
        my = rng.randint(-1, 3)
        s.add(c - d, py, m, my, 5)
        s.add(c + d, py, -m, my, 5)


def gen_chain(rng, s, n):
    c = rng.randint(2, 8)
    kind = rng.random()
    if kind < 0.4:  # a stack in one column
        for i in range(n):
            s.add(c, i * rng.choice([1, 2]), 0, rng.randint(-2, 1), 5)
    elif kind < 0.7:  # a tight cluster around a cell
        cells = [(0, 0), (-1, 0), (1, 0), (0, 1), (-1, 2), (1, 2), (0, 3), (-2, 1), (2, 1)]
        for dx, dy in cells[:n]:
            s.add(c + dx, 1 + dy, 0, 0, 5)
    else:  # a slanted line
        step = rng.choice([-1, 1])
        for i in range(n):
            s.add(c + step * i, i, 0, rng.randint(-1, 1), 5)


def gen_timing(rng, s, n):
    for _ in range(n):
        s.add(rng.randint(2, 8), rng.randint(0, 8), rng.randint(-2, 2), rng.randint(4, 10), 5)


GENERATORS = {"wall": gen_wall, "rows": gen_rows, "crossing": gen_crossing, "chain": gen_chain,
              "timing": gen_timing}


def candidate(rng, theme, stage):
    s = Stage()
    # more balls as the stages go on
    base = 1 + (stage - 5) // 8
    if theme == "combo":
        parts = rng.sample(list(GENERATORS), 2 + (stage >= 41))
        for p in parts:
            GENERATORS[p](rng, s, rng.randint(1, 1 + base // 2))
    else:
        GENERATORS[theme](rng, s, rng.randint(max(1, base - 1), base + 2))
    return s if s.balls else None


def measure(tool, texts, grid):
    """Clear rates of level texts on the coarse grid, one solve run for all."""
    with tempfile.TemporaryDirectory() as tmp:
        paths = []
        for i, t in enumerate(texts):
            p = os.path.join(tmp, "c%d.csv" % i)
            with open(p, "w") as f:
                f.write(t)
            paths.append(p)
        cmd = [tool, "solve", *paths, "--x-step", str(grid[0]), "--at-step", str(grid[1]), "--best", "1",
               "--json", "-"]
        out = subprocess.run(cmd, capture_output=True, text=True).stdout
        start = out.index("{\n")
        report = json.loads(out[start:])
    return [st["cleared"] / st["tried"] for st in report["stages"]]


def target(stage):
    """Falling curve of clear rates: 5 % at stage 5 down to 0.15 % at stage 50."""
    t = (stage - 5) / 45
    return math.exp(math.log(0.05) * (1 - t) + math.log(0.0015) * t)


def write_stage(stage, balls):
    s = Stage()
    for b in balls:
        s.add(*b)
    with open(os.path.join(DATA, "lvl%d.csv" % stage), "w") as f:
        f.write(s.text())


def read_stage(stage):
    with open(os.path.join(DATA, "lvl%d.csv" % stage)) as f:
        return f.read()


def order(tool, grid, rate_files):
    stages = list(range(5, 51))
    texts = {n: read_stage(n) for n in stages}
    if rate_files:  # clear rates already measured by solve --json (later files win)
        rates = {}
        for path in rate_files:
            with open(path) as f:
                for st in json.load(f)["stages"]:
                    rates[st.get("stage")] = st["cleared"] / st["tried"]
        missing = [n for n in stages if n not in rates]
        if missing:
            sys.exit("no measured rate for stages %s" % missing)
    else:
        rates = dict(zip(stages, measure(tool, [texts[n] for n in stages], grid)))
    groups = [stages_ for stages_, _ in THEMES]
    for group in groups:
        ranked = sorted(group, key=lambda n: -rates[n])
        new = {slot: texts[old] for slot, old in zip(group, ranked)}
        new_rates = {slot: rates[old] for slot, old in zip(group, ranked)}
        for slot in group:
            with open(os.path.join(DATA, "lvl%d.csv" % slot), "w") as f:
                f.write(new[slot])
        rates.update(new_rates)
    previous = None
    for row in range(1, 10):
        row_stages = range(row * 5 + 1, row * 5 + 6)
        avg = sum(rates[n] for n in row_stages) / 5
        flag = "" if previous is None or avg <= previous else "   <-- easier than the row before"
        print("row %2d-%2d: average %.3f%%  (%s)%s" % (row_stages[0], row_stages[-1], 100 * avg,
              " ".join("%.2f" % (100 * rates[n]) for n in row_stages), flag))
        previous = avg
    zero = [n for n in stages if rates[n] == 0]
    if zero:
        print("no clearing drop on this grid: stages", zero)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tool", required=True)
    ap.add_argument("--seed", type=int, default=7)
    ap.add_argument("--stages", default="1-50")
    ap.add_argument("--pool", type=int, default=24, help="candidates per stage")
    ap.add_argument("--grid", default="32,0.4", help="coarse x step, lift-time step")
    ap.add_argument("--target", type=float, help="target coarse clear rate in percent (instead of the curve)")
    ap.add_argument("--order", action="store_true", help="measure and sort the stages of each theme")
    ap.add_argument("--rates", nargs="*", default=[], help="with --order: solve --json files to take the rates from")
    args = ap.parse_args()
    if args.order:
        order(args.tool, tuple(float(v) for v in args.grid.split(",")), args.rates)
        return
    lo, hi = (int(v) for v in args.stages.split("-"))
    grid = tuple(float(v) for v in args.grid.split(","))
    rng = random.Random(args.seed)
    os.makedirs(DATA, exist_ok=True)
    picks = {}
    for stage in range(lo, hi + 1):
        if stage in FIXED:
            write_stage(stage, FIXED[stage])
            continue
        theme = theme_of(stage)
        pool = [c for c in (candidate(rng, theme, stage) for _ in range(args.pool)) if c]
        rates = measure(args.tool, [c.text() for c in pool], grid)
        want = args.target / 100 if args.target else target(stage)
        scored = [(abs(math.log(r) - math.log(want)), r, c) for r, c in zip(rates, pool) if r > 0]
        if not scored:
            print("stage %d: no clearable candidate" % stage, file=sys.stderr)
            continue
        _, rate, best = min(scored, key=lambda x: x[0])
        write_stage(stage, best.balls)
        picks[stage] = rate
        print("stage %2d %-8s %2d balls  coarse rate %.3f%% (target %.3f%%)" %
              (stage, theme, len(best.balls), 100 * rate, 100 * want), flush=True)


if __name__ == "__main__":
    main()
