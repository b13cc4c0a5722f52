"""One run of the headless program, and what its trace says about each attempt.

An attempt is one ball's life: it begins when the level starts, restarts or continues, and ends
with a crash, the finish, or the end of the run (the player gave up, or time ran out).
"""

import json
import os
import shutil
import subprocess
import tempfile

PLAYERS = ("bot", "human", "hold")

# The trace events a report reads; every other line is skipped before it is parsed.
_WANTED = tuple('"ev":"%s"' % e for e in
                ("restart", "continue", "build", "smash", "ball", "input", "crash", "finish",
                 "end"))


def game_seed(level, seed):
    """The game's --seed for seed number `seed` of `level`: every level and seed its own tower."""
    return level * 1000 + seed


def read_trace(lines):
    """The attempts of one run, from the lines of its trace, in order.

    Each attempt is a dict: start ("start", "restart" or "continue"), outcome ("win", "crash" or
    "cut"), cause of a crash ("hit": a dark segment on a press that had smashed nothing yet, or in
    a stop held past the grace time: "held"), seconds, ended (the game time of the run when it
    ended: where a replay of the run shows it), presses, smashed, fire_smashes and the tower's
    rings, dark (segments), segments and darkRings.
    """
    attempts = []
    current = None
    tower = {"rings": 0, "dark": 0, "segments": 0, "darkRings": 0}
    stopped = False

    def close(outcome, t, cause=""):
        nonlocal current
        if current is None:
            return
        current["outcome"] = outcome
        current["cause"] = cause
        current["seconds"] = round(t - current.pop("t0"), 4)
        current["ended"] = round(t, 4)
        attempts.append(current)
        current = None

    def begin(kind, t):
        nonlocal current, stopped
        close("cut", t)
        current = {"start": kind, "t0": t, "smashed": 0, "fire_smashes": 0, "presses": 0}
        current.update(tower)
        stopped = False

    for line in lines:
        if not any(w in line for w in _WANTED):
            continue
        e = json.loads(line)
        ev, t = e["ev"], e["t"]
        if ev == "restart":
            begin("start" if not attempts and current is None else "restart", t)
        elif ev == "build":
            tower = {k: e.get(k, 0) for k in ("rings", "dark", "segments", "darkRings")}
            if current is not None:
                current.update(tower)
        elif ev == "continue":
            begin("continue", t)
        elif current is None:
            continue
        elif ev == "smash":
            current["smashed"] += 1
            current["fire_smashes"] += bool(e.get("fire"))
        elif ev == "input":
            current["presses"] += bool(e.get("pressed"))
        elif ev == "ball":
            if e.get("state") == "stopped":
                stopped = True
            elif e.get("state") in ("driving", "bouncing"):
                stopped = False
        elif ev == "crash":
            close("crash", t, "held" if stopped else "hit")
        elif ev == "finish":
            close("win", t)
        elif ev == "end":
            close("cut", t)
    return attempts


def summarise(attempts):
    """What one run of a level says: won, won on the first attempt, attempts and crashes until
    the win (or all of them), the seconds of a first attempt that won, and from the level's
    start to the win."""
    won_at = next((i for i, a in enumerate(attempts) if a["outcome"] == "win"), None)
    used = attempts if won_at is None else attempts[:won_at + 1]
    first = attempts[0] if attempts else None
    return {
        "won": won_at is not None,
        "first_win": bool(first) and first["outcome"] == "win",
        "attempts": len(used),
        "crashes": sum(a["outcome"] == "crash" for a in used),
        "clean_seconds": first["seconds"] if first and first["outcome"] == "win" else None,
        "seconds_to_win": round(sum(a["seconds"] for a in used), 4) if won_at is not None
        else None,
        "rings": first["rings"] if first else 0,
        "dark": first["dark"] if first else 0,
        "segments": first["segments"] if first else 0,
        "darkRings": first["darkRings"] if first else 0,
        "smashed": sum(a["smashed"] for a in used),
        "presses": sum(a["presses"] for a in used),
        "fire_smashes": sum(a["fire_smashes"] for a in used),
        "held": sum(a["cause"] == "held" for a in used),
        "hit": sum(a["cause"] == "hit" for a in used),
    }


def replay_name(player, level, seed):
    """The file name of the replay of one run."""
    return "%s-level%d-seed%d.rfr" % (player, level, seed)


def play(job):
    """Runs one (binary, content, player, level, seed, attempts, seconds, replays) job; returns
    its attempts and summary, or an error line. A run that lost a ball leaves its replay in the
    folder replays (its name in "replay"); the others are not kept."""
    binary, content_dir, player, level, seed, attempts, seconds, replays = job
    with tempfile.TemporaryDirectory(prefix="ringfall-report-") as tmp:
        trace = os.path.join(tmp, "trace.jsonl")
        record = os.path.join(tmp, "run.rfr")
        cmd = [binary, "--headless", "--autoplay", "--player", player,
               "--start-level", str(level), "--levels", "1", "--attempts", str(attempts),
               "--seed", str(game_seed(level, seed)), "--seconds", str(seconds),
               "--data-dir", os.path.join(tmp, "data"), "--trace", trace,
               "--record", record, "--content", content_dir]
        done = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        # 0: won; 1: gave up after its attempts (or stuck). Anything else is a failure.
        if done.returncode not in (0, 1) or not os.path.exists(trace):
            return {"job": job, "error": "exit %d: %s" % (done.returncode,
                                                           done.stderr.strip()[-300:])}
        with open(trace, encoding="utf-8") as f:
            tried = read_trace(f)
        kept = None
        if any(a["outcome"] == "crash" for a in tried) and os.path.exists(record):
            kept = replay_name(player, level, seed)
            shutil.copyfile(record, os.path.join(replays, kept))
    return {"job": job, "attempts": tried, "summary": summarise(tried), "replay": kept}
