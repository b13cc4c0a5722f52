"""The difficulty report: what it reads from a trace, how it judges the targets, and a whole
small report through the built program (RINGFALL_BIN_DIR)."""

import csv
import json
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(
    __file__)))))
sys.path.insert(0, os.path.join(ROOT, "tools", "report"))

import content  # noqa: E402
import page  # noqa: E402
import runs  # noqa: E402


def trace(*events):
    # As the program writes them: compact, "ev" after "frame" and "t".
    return [json.dumps(dict({"frame": i, "t": t, "ev": ev}, **fields), separators=(",", ":"))
            for i, (t, ev, fields) in enumerate(events)]


BUILD = {"level": 4, "rings": 40, "dark": 30, "segments": 200, "darkRings": 12}


class ReadTrace(unittest.TestCase):
    def test_attempts_end_at_a_crash_a_continue_the_finish_and_the_end(self):
        lines = trace(
            (0.0, "run", {"seed": 4001}),
            (0.02, "restart", {}), (0.02, "build", BUILD),
            (0.6, "input", {"pressed": True}), (0.6, "ball", {"state": "driving"}),
            (0.7, "smash", {"fire": False}), (0.75, "smash", {"fire": False}),
            (0.8, "ball", {"state": "stopped"}), (0.95, "ball", {"state": "dead"}),
            (0.95, "crash", {"canContinue": False}),
            (1.8, "restart", {}), (1.8, "build", BUILD),
            (2.0, "input", {"pressed": True}), (2.1, "ball", {"state": "dead"}),
            (2.1, "crash", {"canContinue": True}),
            (3.0, "continue", {}),
            (3.5, "input", {"pressed": True}), (3.6, "smash", {"fire": True}),
            (3.6, "input", {"pressed": False}), (3.7, "input", {"pressed": True}),
            (4.0, "finish", {"level": 4}),
            (4.5, "input", {"pressed": True}),
            (5.0, "end", {"frames": 300, "exit": 0}))
        a = runs.read_trace(lines)
        self.assertEqual([(x["start"], x["outcome"], x["cause"]) for x in a],
                         [("start", "crash", "held"), ("restart", "crash", "hit"),
                          ("continue", "win", "")])
        self.assertAlmostEqual(a[0]["seconds"], 0.93)
        self.assertEqual([x["ended"] for x in a], [0.95, 2.1, 4.0])
        self.assertEqual((a[0]["smashed"], a[0]["presses"], a[0]["rings"], a[0]["dark"]),
                         (2, 1, 40, 30))
        self.assertEqual((a[2]["smashed"], a[2]["fire_smashes"], a[2]["presses"]), (1, 1, 2))
        s = runs.summarise(a)
        self.assertTrue(s["won"])
        self.assertFalse(s["first_win"])
        self.assertEqual((s["attempts"], s["crashes"], s["held"], s["hit"]), (3, 2, 1, 1))
        self.assertIsNone(s["clean_seconds"])
        self.assertAlmostEqual(s["seconds_to_win"], 0.93 + 0.3 + 1.0)

    def test_a_run_cut_before_the_end_of_a_ball_counts_it_as_cut(self):
        a = runs.read_trace(trace((0.02, "restart", {}), (0.5, "smash", {"fire": False}),
                                  (9.0, "end", {"frames": 540, "exit": 1})))
        self.assertEqual([(x["outcome"], x["seconds"]) for x in a], [("cut", 8.98)])
        s = runs.summarise(a)
        self.assertFalse(s["won"])
        self.assertIsNone(s["seconds_to_win"])

    def test_a_first_attempt_won_is_a_clean_win(self):
        s = runs.summarise(runs.read_trace(trace((0.02, "restart", {}), (0.02, "build", BUILD),
                                                 (7.52, "finish", {"level": 4}))))
        self.assertTrue(s["first_win"])
        self.assertEqual((s["attempts"], s["crashes"], s["clean_seconds"]), (1, 0, 7.5))


class Targets(unittest.TestCase):
    def rows(self, human, hold_wins):
        out = {}
        for level, share in human.items():
            out[("human", level)] = {"first_win": share, "clean_seconds": 8.0}
            out[("hold", level)] = {"first_win": 0.0, "first_wins": hold_wins.get(level, 0),
                                    "clean_seconds": None}
        return out

    def judged(self, rows, levels):
        shipped = content.load(os.path.join(ROOT, "content"))
        return {t["what"].split(" (")[0]: t for t in page.targets(rows, levels, shipped, 30)}

    def test_a_cliff_between_windows_and_a_second_hold_win_are_missed(self):
        human = {lv: (0.9 if lv <= 5 else 0.7) for lv in range(1, 11)}
        t = self.judged(self.rows(human, {4: 2}), (1, 10))
        self.assertFalse(t["human-like: no cliff"]["ok"])
        self.assertIn("20 points", t["human-like: no cliff"]["value"])
        self.assertFalse(t["hold-through wins no level from 3 on"]["ok"])
        self.assertIn("2 of 30 seeds (level 4)", t["hold-through wins no level from 3 on"]["value"])

    def test_a_smooth_fall_and_one_hold_win_in_thirty_are_met(self):
        human = {lv: 0.9 - 0.01 * lv for lv in range(1, 11)}
        t = self.judged(self.rows(human, {4: 1, 1: 3}), (1, 10))
        self.assertTrue(t["human-like: no cliff"]["ok"])
        self.assertTrue(t["hold-through wins no level from 3 on"]["ok"])
        self.assertTrue(t["hold-through wins at most a few seeds of levels 1 and 2"]["ok"])

    def test_colour_measures(self):
        black, white = (0, 0, 0), (1, 1, 1)
        self.assertAlmostEqual(content.contrast(black, white), 21)
        p = {"colWall": black, "colBall": (1, 0, 0), "colObj1": white, "colObj2": (0, 0, 1)}
        m = content.palette_measures(p)
        # The ramp from white to blue passes mid-blue, much darker than white.
        self.assertLess(m["wall"], content.contrast((0, 0, 1), black) + 1e-9)
        self.assertAlmostEqual(m["ball_wall"], content.contrast((1, 0, 0), black))


@unittest.skipUnless(os.environ.get("RINGFALL_BIN_DIR"), "needs the built program")
class WholeReport(unittest.TestCase):
    def test_one_level_of_every_player_writes_the_page_the_tables_and_the_plots(self):
        binary = os.path.join(os.environ["RINGFALL_BIN_DIR"], "ringfall")
        with tempfile.TemporaryDirectory() as out:
            done = subprocess.run(
                [sys.executable, os.path.join(ROOT, "tools", "report", "report.py"),
                 "--levels", "2-3", "--seeds", "2", "--jobs", "2", "--attempts", "2",
                 "--bin", binary, "--out", out], capture_output=True, text=True, timeout=600)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertIn("12/12 runs", done.stderr)
            with open(os.path.join(out, "levels.csv"), encoding="utf-8") as f:
                levels = list(csv.DictReader(f))
            self.assertEqual(sorted((r["player"], r["level"]) for r in levels),
                             sorted((p, str(lv)) for p in runs.PLAYERS for lv in (2, 3)))
            bot = [r for r in levels if r["player"] == "bot"]
            self.assertTrue(all(r["won"] == "1.0" for r in bot), bot)
            with open(os.path.join(out, "attempts.csv"), encoding="utf-8") as f:
                attempts = list(csv.DictReader(f))
            # The hold-through player gives up after its two balls where it does not win.
            for seed in ("1", "2"):
                held = [a for a in attempts if a["player"] == "hold" and a["level"] == "3"
                        and a["seed"] == seed]
                self.assertIn(len(held), (1, 2))
                self.assertTrue(held[-1]["outcome"] == "win" or len(held) == 2)
            with open(os.path.join(out, "index.html"), encoding="utf-8") as f:
                html = f.read()
            for picture in ("win-rate.png", "attempts.png", "time.png", "tower.png", "strip.png"):
                self.assertIn("src='%s'" % picture, html)
                self.assertGreater(os.path.getsize(os.path.join(out, picture)), 1000)
            self.assertIn("judged on 2 seeds", html)
            # Every crash links the replay of its run, which plays back as it was recorded.
            crashes = [a for a in attempts if a["outcome"] == "crash"]
            self.assertTrue(crashes)
            for c in crashes:
                self.assertTrue(c["replay"].startswith("replays/"), c)
                self.assertIn("href='%s'" % c["replay"], html)
                self.assertTrue(os.path.exists(os.path.join(out, c["replay"])), c)
            kept = sorted(os.listdir(os.path.join(out, "replays")))
            self.assertEqual(kept, sorted({os.path.basename(c["replay"]) for c in crashes}))
            done = subprocess.run([binary, "--headless", "--replay",
                                   os.path.join(out, crashes[0]["replay"])],
                                  capture_output=True, text=True, timeout=120)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertIn("frames played as recorded", done.stderr)


if __name__ == "__main__":
    unittest.main()
