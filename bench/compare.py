#!/usr/bin/env python3
"""Compares two folders (or files) of Google Benchmark JSON output by the median of each
benchmark:  bench/compare.py BEFORE AFTER [--limit PERCENT]

Prints one line per benchmark found in both, with the change in real time; exits 1 when any
benchmark got slower by more than the limit (default 5 %)."""
import json
import pathlib
import sys


def medians(path):
    files = sorted(pathlib.Path(path).glob("*.json")) if pathlib.Path(path).is_dir() else [pathlib.Path(path)]
    out = {}
    for f in files:
        for b in json.loads(f.read_text())["benchmarks"]:
            if b.get("aggregate_name", "median") != "median":
                continue
            out[b.get("run_name", b["name"])] = (b["real_time"], b["time_unit"])
    return out


def main(argv):
    args = [a for a in argv if not a.startswith("--")]
    limit = 5.0
    if "--limit" in argv:
        limit = float(argv[argv.index("--limit") + 1])
        args.remove(argv[argv.index("--limit") + 1])
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    before, after = medians(args[0]), medians(args[1])
    worst = 0.0
    for name in sorted(before.keys() & after.keys()):
        (b, unit), (a, unit2) = before[name], after[name]
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
        a_in_b = a * scale[unit2] / scale[unit]
        change = (a_in_b / b - 1) * 100 if b > 0 else 0.0
        worst = max(worst, change)
        flag = "  SLOWER" if change > limit else ""
        print(f"{name:55s} {b:12.3f} {unit:2s} -> {a_in_b:12.3f} {unit:2s}  {change:+6.1f} %{flag}")
    for name in sorted(before.keys() - after.keys()):
        print(f"{name:55s} only in {args[0]}")
    for name in sorted(after.keys() - before.keys()):
        print(f"{name:55s} only in {args[1]}")
    return 1 if worst > limit else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
