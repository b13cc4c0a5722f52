#!/usr/bin/env python3
"""The difficulty report: plays every level of a range with every seed and three players (the
bot at full skill, the human-like player, the hold-through player) through the headless program,
in parallel, and writes OUT/index.html (pictures and tables, opened from disk), OUT/attempts.csv
(one row per attempt), OUT/levels.csv (one row per level and player), the plots as PNG files and
OUT/replays/, the replay of every run that lost a ball (ringfall --replay FILE shows it).

    tools/report/report.py --levels 1-100 --seeds 10 [--players bot,human,hold] [--jobs N]
                           [--attempts 10] [--bin build/release/ringfall] [--out build/report]
                           [--content content]
"""

import argparse
import csv
import multiprocessing
import os
import shutil
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import content  # noqa: E402
import runs  # noqa: E402

# Game seconds a run may last before it is cut, whatever the player is doing.
RUN_SECONDS = 1200


def parse_range(text):
    a, _, b = text.partition("-")
    lo, hi = int(a), int(b or a)
    if lo < 1 or hi < lo:
        raise argparse.ArgumentTypeError("expected A-B with 1 <= A <= B, got %r" % text)
    return lo, hi


def parse_args(argv):
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--levels", type=parse_range, default=(1, 100), help="A-B (1-100)")
    p.add_argument("--seeds", type=int, default=10, help="seeds per level and player (10)")
    p.add_argument("--players", default=",".join(runs.PLAYERS),
                   help="comma-separated, of " + ", ".join(runs.PLAYERS))
    p.add_argument("--attempts", type=int, default=10,
                   help="balls a player may lose on a level before it gives up (10)")
    p.add_argument("--jobs", type=int, default=os.cpu_count() or 2, help="runs at a time")
    p.add_argument("--bin", default=os.path.join(root, "build", "release", "ringfall"))
    p.add_argument("--content", default=os.path.join(root, "content"))
    p.add_argument("--out", default=os.path.join(root, "build", "report"))
    a = p.parse_args(argv)
    a.players = [x for x in a.players.split(",") if x]
    bad = [x for x in a.players if x not in runs.PLAYERS]
    if bad or not a.players:
        p.error("--players: unknown %s" % ", ".join(bad) if bad else "--players: none given")
    if a.seeds < 1 or a.attempts < 1 or a.jobs < 1:
        p.error("--seeds, --attempts and --jobs must be 1 or more")
    if not os.access(a.bin, os.X_OK):
        p.error("--bin: no program at %s (build it: cmake --build --preset release)" % a.bin)
    return a


class Progress:
    """A progress bar on the terminal (a line now and then when it is not one)."""

    def __init__(self, total, stream=sys.stderr):
        self.total, self.stream, self.done = total, stream, 0
        self.began = time.monotonic()
        self.tty = stream.isatty()
        self.last = 0.0

    def step(self, failed):
        self.done += 1
        now = time.monotonic()
        if not self.tty and now - self.last < 5 and self.done < self.total:
            return
        self.last = now
        width = 40
        filled = width * self.done // self.total
        elapsed = now - self.began
        left = elapsed / self.done * (self.total - self.done)
        line = "[%s%s] %d/%d runs, %d failed, %.0f s, about %.0f s left" % (
            "#" * filled, "." * (width - filled), self.done, self.total, failed, elapsed, left)
        self.stream.write(("\r" + line) if self.tty else line + "\n")
        if self.tty and self.done == self.total:
            self.stream.write("\n")
        self.stream.flush()


def run_all(a):
    lo, hi = a.levels
    replays = os.path.join(a.out, "replays")
    shutil.rmtree(replays, ignore_errors=True)  # a replay from an earlier report is of its runs
    os.makedirs(replays)
    jobs = [(a.bin, a.content, p, level, seed, a.attempts, RUN_SECONDS, replays)
            for level in range(lo, hi + 1) for p in a.players for seed in range(1, a.seeds + 1)]
    # The long levels first, so the last runs to finish are short ones.
    jobs.sort(key=lambda j: -j[3])
    progress = Progress(len(jobs))
    results, failures = [], []
    began = time.monotonic()
    with multiprocessing.Pool(a.jobs) as pool:
        for r in pool.imap_unordered(runs.play, jobs, chunksize=4):
            (failures if "error" in r else results).append(r)
            progress.step(len(failures))
    return results, failures, time.monotonic() - began


def mean(xs):
    xs = [x for x in xs if x is not None]
    return sum(xs) / len(xs) if xs else None


def median(xs):
    xs = [x for x in xs if x is not None]
    return statistics.median(xs) if xs else None


def aggregate(results):
    """Per (player, level): the summaries of its runs folded into one row."""
    by = {}
    for r in results:
        _, _, player, level, *_ = r["job"]
        by.setdefault((player, level), []).append(r["summary"])
    rows = {}
    for (player, level), ss in sorted(by.items()):
        smashed = sum(s["smashed"] for s in ss)
        crashes = sum(s["crashes"] for s in ss)
        rows[(player, level)] = {
            "player": player, "level": level, "runs": len(ss),
            "first_win": mean([s["first_win"] for s in ss]),
            "first_wins": sum(s["first_win"] for s in ss),
            "won": mean([s["won"] for s in ss]),
            "attempts": mean([s["attempts"] for s in ss]),
            "crashes": crashes / len(ss),
            "held_share": sum(s["held"] for s in ss) / crashes if crashes else None,
            "clean_seconds": median([s["clean_seconds"] for s in ss]),
            "seconds_to_win": median([s["seconds_to_win"] for s in ss]),
            "rings": mean([s["rings"] for s in ss]),
            "dark_share": mean([s["dark"] / s["segments"] if s["segments"] else 0 for s in ss]),
            "dark_ring_share": mean([s["darkRings"] / s["rings"] if s["rings"] else 0
                                     for s in ss]),
            "fire_share": sum(s["fire_smashes"] for s in ss) / smashed if smashed else 0,
            "rings_a_press": smashed / max(1, sum(s["presses"] for s in ss)),
        }
    return rows


def write_csv(path, rows, fields):
    with open(path, "w", newline="", encoding="utf-8") as f:
        w = csv.DictWriter(f, fieldnames=fields, extrasaction="ignore")
        w.writeheader()
        for r in rows:
            w.writerow({k: ("" if r.get(k) is None else r.get(k)) for k in fields})


ATTEMPT_FIELDS = ["player", "level", "seed", "game_seed", "attempt", "start", "outcome",
                  "cause", "seconds", "ended", "presses", "smashed", "fire_smashes", "rings", "dark",
                  "segments", "darkRings", "replay"]
LEVEL_FIELDS = ["player", "level", "runs", "first_win", "first_wins", "won", "attempts",
                "crashes", "held_share", "clean_seconds", "seconds_to_win", "rings",
                "dark_share", "dark_ring_share", "fire_share", "rings_a_press"]


def main(argv):
    a = parse_args(argv)
    os.makedirs(a.out, exist_ok=True)
    lo, hi = a.levels
    print("report: levels %d-%d, %d seed(s), players %s, %d runs at a time"
          % (lo, hi, a.seeds, ", ".join(a.players), a.jobs), file=sys.stderr)
    load_before = os.getloadavg()[0]
    results, failures, seconds = run_all(a)
    load_after = os.getloadavg()[0]
    for f in failures[:10]:
        print("report: %s level %d seed %d: %s" % (f["job"][2], f["job"][3], f["job"][4],
                                                    f["error"]), file=sys.stderr)
    attempt_rows = []
    for r in sorted(results, key=lambda r: r["job"][2:5]):
        _, _, player, level, seed, *_ = r["job"]
        for i, t in enumerate(r["attempts"], 1):
            attempt_rows.append(dict(t, player=player, level=level, seed=seed,
                                     game_seed=runs.game_seed(level, seed), attempt=i,
                                     replay="replays/" + r["replay"] if r["replay"] else None))
    write_csv(os.path.join(a.out, "attempts.csv"), attempt_rows, ATTEMPT_FIELDS)
    rows = aggregate(results)
    write_csv(os.path.join(a.out, "levels.csv"), rows.values(), LEVEL_FIELDS)

    import figures  # matplotlib is loaded only once the runs are done
    import page
    shipped = content.load(a.content)
    pictures = figures.draw_all(a.out, rows, a.players, (lo, hi), shipped)
    targets = page.targets(rows, (lo, hi), shipped, a.seeds)
    run_info = {"seconds": seconds, "runs": len(results) + len(failures),
                "failures": len(failures), "jobs": a.jobs, "cpus": os.cpu_count(),
                "load": (load_before, load_after), "seeds": a.seeds, "attempts": a.attempts,
                "levels": (lo, hi), "players": a.players}
    crashes = [t for t in attempt_rows if t["outcome"] == "crash"]
    page.write(os.path.join(a.out, "index.html"), rows, pictures, targets, run_info, shipped,
               crashes)
    print("report: %d runs in %.0f s (%d failed); %s" % (
        run_info["runs"], seconds, len(failures), os.path.join(a.out, "index.html")),
        file=sys.stderr)
    for t in targets:
        print("  %-4s %s: %s" % ("ok" if t["ok"] else "MISS", t["what"], t["value"]),
              file=sys.stderr)
    if a.seeds < 30:
        print("report: the shares are judged on %d seeds; the targets are set for 30" % a.seeds,
              file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
