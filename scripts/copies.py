#!/usr/bin/env python3
"""Many copies of the game at once on one data folder, round after round.

    scripts/copies.py [--rounds 10] [--copies 20] [--levels 3] [--player human]
                      [--program build/release/ringfall]

Each round starts the copies within a fraction of a second of each other (headless, the
autoplay player, each with its own seed and trace) on the same data folder, and waits for all
of them. A copy either plays, or is refused because another owns the folder (exit status 2,
one line) and then must have changed nothing. After each round the stored level and best
score must be the highest any copy that played reached: what a copy wrote is in its trace's
"pref" events, what was stored is read from prefs.db. A table of the rounds goes to stdout;
the exit status is 0 when every round held.
"""
import argparse
import json
import os
import random
import sqlite3
import subprocess
import sys
import tempfile
import time


def stored(db):
    """curr_level and best_scores as the file holds them (1 and 0 before the first save)."""
    if not os.path.exists(db):
        return 1, 0
    con = sqlite3.connect(f"file:{db}?mode=ro", uri=True)
    try:
        rows = dict(con.execute("SELECT key, value FROM prefs WHERE key IN ('curr_level', 'best_scores')"))
    finally:
        con.close()
    return rows.get("curr_level", 1), rows.get("best_scores", 0)


def written(trace):
    """The highest level and best score a copy's trace says it stored, and its number of
    pref events (None, None, 0 without a trace)."""
    level = best = None
    prefs = 0
    if not os.path.exists(trace):
        return level, best, prefs
    with open(trace) as f:
        for line in f:
            e = json.loads(line)
            if e.get("ev") != "pref":
                continue
            prefs += 1
            if e["key"] == "curr_level" and isinstance(e["value"], int):
                level = max(level or 0, e["value"])
            if e["key"] == "best_scores" and isinstance(e["value"], int):
                best = max(best or 0, e["value"])
    return level, best, prefs


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--rounds", type=int, default=10)
    ap.add_argument("--copies", type=int, default=20)
    ap.add_argument("--levels", type=int, default=3, help="levels each copy's player plays")
    ap.add_argument("--spread", type=float, default=0.4, help="seconds over which a round's copies start")
    ap.add_argument("--player", default="human",
                    help="the autoplay player (human makes mistakes, so best scores are stored too)")
    ap.add_argument("--program", default=os.path.join(root, "build", "release", "ringfall"))
    args = ap.parse_args()

    work = tempfile.mkdtemp(prefix="ringfall-copies-")
    data = os.path.join(work, "data")
    db = os.path.join(data, "prefs.db")
    rng = random.Random(1)
    failures = 0
    print(f"{args.copies} copies a round on {data}, {args.levels} level(s) each")
    print("| round | played | refused | stored level (highest written) | stored best (highest written) | error lines | held |")
    print("|---|---|---|---|---|---|---|")
    for rnd in range(1, args.rounds + 1):
        before = stored(db)
        procs = []
        start = time.monotonic()
        delays = sorted(rng.uniform(0, args.spread) for _ in range(args.copies))
        for i, delay in enumerate(delays):
            while time.monotonic() - start < delay:
                time.sleep(0.001)
            trace = os.path.join(work, f"r{rnd}-c{i}.jsonl")
            err = open(os.path.join(work, f"r{rnd}-c{i}.err"), "w+")
            cmd = [args.program, "--headless", "--autoplay", "--player", args.player, "--levels", str(args.levels),
                   "--seed", str(rnd * 1000 + i), "--data-dir", data, "--trace", trace]
            procs.append((subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=err), trace, err))
        played = refused = errors = 0
        top_level, top_best = before
        problems = []
        for p, trace, err in procs:
            code = p.wait()
            err.seek(0)
            lines = err.read().splitlines()
            err.close()
            errors += sum(1 for l in lines if l.startswith("[error]"))
            level, best, prefs = written(trace)
            if code == 2:
                refused += 1
                if len(lines) != 1 or "is in use by another copy" not in lines[0]:
                    problems.append(f"a refused copy said {lines!r}")
                if prefs:
                    problems.append(f"a refused copy wrote {prefs} value(s)")
            elif code in (0, 1):  # 1: the run failed as a game may (a player that gives up)
                played += 1
                if level is not None:
                    top_level = max(top_level, level)
                if best is not None:
                    top_best = max(top_best, best)
            else:
                problems.append(f"a copy ended with status {code}: {lines[-3:]!r}")
        level, best = stored(db)
        if (level, best) != (top_level, top_best):
            problems.append(f"stored {level}/{best}, highest written {top_level}/{top_best}")
        if level < before[0] or best < before[1]:
            problems.append(f"the store went down from {before}")
        held = not problems
        failures += not held
        print(f"| {rnd} | {played} | {refused} | {level} ({top_level}) | {best} ({top_best}) | {errors} | {'yes' if held else 'NO'} |")
        for pr in problems:
            print(f"  round {rnd}: {pr}", file=sys.stderr)
    print(f"{args.rounds - failures} of {args.rounds} rounds lost no progress ({work})")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
